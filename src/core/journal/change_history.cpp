#include "core/journal/change_history.h"

#include "core/customers/unsettled_changes.h"
#include "core/journal/journal_events.h"
#include "core/platform/platform.h"
#include "core/support/console_report.h"
#include "core/support/directory_utils.h"

#include <QUuid>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <utility>

namespace zemtal {

namespace {

using Kind = ChangeHistoryLine::Kind;

ChangeHistoryLine changeLine(Kind kind, SyncAction action, QString userId, QString userName,
                             QDateTime at) {
    return {.kind = kind,
            .change = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .at = at.toUTC(),
            .action = action,
            .userId = std::move(userId),
            .userName = std::move(userName),
            .account = platform::accountName()};
}

const Device *terminalOf(const SyncRunReport &report, std::int64_t id) {
    const auto found = std::find_if(report.terminals.cbegin(), report.terminals.cend(),
                                    [id](const Device &terminal) { return terminal.id == id; });
    return found == report.terminals.cend() ? nullptr : &*found;
}

const SyncRefusal *refusalOf(const SyncRunReport &report, const Device &terminal,
                             const SyncRegister &change) {
    const auto found = std::find_if(
        report.refusals.cbegin(), report.refusals.cend(), [&](const SyncRefusal &refusal) {
            return refusal.terminal.id == terminal.id && isSameChange(refusal.change, change);
        });
    return found == report.refusals.cend() ? nullptr : &*found;
}

} // namespace

ChangeHistory &ChangeHistory::instance() {
    static ChangeHistory history;
    return history;
}

ChangeHistory::ChangeHistory(HistoryFileBounds bounds)
    : _bounds(bounds)
    , _entries(bounds.changesKept) {
    _writing.setMaxThreadCount(1);
    _writing.setExpiryTimeout(-1);
    connect(&JournalEvents::instance(), &JournalEvents::changeJournalled, this,
            [this](const SyncRegister &change) {
                whenLoaded([this, change] { recordJournalled(change); });
            });
    connect(&UnsettledChanges::instance(), &UnsettledChanges::changeNotMade, this,
            [this](const UnsettledChange &change) {
                whenLoaded([this, change] { recordNotMade(change); });
            });
    connect(&SyncRun::instance(), &SyncRun::finished, this, [this](const SyncRunReport &report) {
        whenLoaded([this, report] { recordRun(report); });
    });
}

ChangeHistory::~ChangeHistory() {
    waitForWritten();
}

void ChangeHistory::openInWorkDirectory() {
    try {
        open(getHistoryFilePath());
    } catch (const FileSystemError &error) {
        reportFailure(QStringLiteral("The change history has no folder"),
                      {QString::fromUtf8(error.what())});
    }
}

void ChangeHistory::open(QString path) {
    const quint64 opening = ++_opened;
    _loaded = false;
    _entries = HistoryEntries(_bounds.changesKept);
    _toldNotYet.clear();
    auto reading = QtConcurrent::run(&_writing, [this, path = std::move(path)] {
        _file.emplace(path, _bounds);
        return _file->read();
    });
    reading.then(this, [this, opening](HistoryRead read) {
        if (opening != _opened)
            return; // another was opened meanwhile
        _entries = std::move(read.entries);
        _damagedLines = read.damagedLines;
        _keptAside = read.keptAside;
        _unreadable = read.unreadable;
        _loaded = true;
        for (const auto &action : std::exchange(_beforeLoaded, {}))
            action();
        emit changed();
        if (_damagedLines > 0 || !_keptAside.isEmpty() || _unreadable)
            emit damageFound();
    });
}

void ChangeHistory::waitForWritten() {
    _writing.waitForDone();
}

void ChangeHistory::whenLoaded(std::function<void()> action) {
    if (_opened == 0) // no history to keep (its folder could not be made)
        return;
    if (_loaded)
        action();
    else
        _beforeLoaded.append(std::move(action));
}

void ChangeHistory::recordJournalled(const SyncRegister &change) {
    add({changeLine(Kind::Change, change.action, change.userId, change.userName,
                    QDateTime::currentDateTimeUtc())});
}

void ChangeHistory::recordNotMade(const UnsettledChange &change) {
    add({changeLine(Kind::NotMade, change.action, change.userId, change.userName,
                    change.writtenAt)});
}

void ChangeHistory::markSeen(const QString &changeId) {
    const HistoryEntry *entry = _entries.find(changeId);
    if (!entry || !entry->notMade || entry->seen)
        return;
    add({{.kind = Kind::Seen, .change = changeId, .at = QDateTime::currentDateTimeUtc()}});
}

void ChangeHistory::recordRun(const SyncRunReport &report) {
    QList<ChangeHistoryLine> lines;
    QHash<qsizetype, QString> delivered; // a register of the run to the change it delivered
    const auto note = [&](ChangeHistoryLine line) {
        _entries.apply(line);
        lines.append(std::move(line));
    };
    for (const SyncHandOver &handOver : report.handOvers) {
        const SyncRegister &change = report.registers.at(handOver.index);
        const Device *terminal = terminalOf(report, handOver.terminalId);
        const HistoryEntry *entry =
            _entries.openFor(change.userId, change.action, handOver.terminalId);
        if (!terminal || !entry)
            continue;
        if (!handOver.superseded)
            delivered.insert(handOver.index, entry->id);
        note({.kind = handOver.superseded ? Kind::Superseded : Kind::Delivered,
              .change = entry->id,
              .at = handOver.at,
              .terminalId = terminal->id,
              .terminalName = terminal->name});
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const SyncRefusal &refusal : report.refusals) {
        const HistoryEntry *entry =
            _entries.openFor(refusal.change.userId, refusal.change.action, refusal.terminal.id);
        if (!entry)
            continue;
        // Each run that meets the refusal again adds nothing new.
        const TerminalOutcome *known = entry->outcomeFor(refusal.terminal.id);
        if (known && known->status == refusal.answer.status &&
            known->reason == refusal.answer.messageText)
            continue;
        note({.kind = Kind::Refused,
              .change = entry->id,
              .at = now,
              .terminalId = refusal.terminal.id,
              .terminalName = refusal.terminal.name,
              .status = refusal.answer.status,
              .reason = refusal.answer.messageText});
    }
    const QList<ChangeNews> told = newsOf(report, delivered);
    if (!lines.isEmpty())
        write(std::move(lines));
    if (!told.isEmpty())
        emit news(told);
}

QList<ChangeNews> ChangeHistory::newsOf(const SyncRunReport &report,
                                        const QHash<qsizetype, QString> &delivered) {
    QList<ChangeNews> told;
    for (qsizetype index = 0; index < report.registers.size(); ++index) {
        const SyncRegister &change = report.registers.at(index);
        QList<HeldTerminal> held;
        for (const Device &terminal : report.terminals) {
            if (isSyncRegisterSignedByDevice(terminal, change))
                continue;
            if (const SyncRefusal *refusal = refusalOf(report, terminal, change))
                held.append({terminal, true, refusal->answer.status, refusal->answer.messageText});
            else
                // What the run met there tells more than what the panel knows now.
                held.append({terminal,
                             false,
                             0,
                             {},
                             leftBehindWait(report, terminal).value_or(terminalWait(terminal))});
        }
        if (held.isEmpty()) {
            const HistoryEntry *entry = _entries.find(delivered.value(index));
            // Everywhere by delivery alone: a terminal that got a later change instead, or
            // for which the staff dropped it, does not hold what this change made.
            const bool everywhere =
                entry && std::all_of(report.terminals.cbegin(), report.terminals.cend(),
                                     [entry](const Device &terminal) {
                                         const TerminalOutcome *outcome =
                                             entry->outcomeFor(terminal.id);
                                         return outcome && outcome->kind == Kind::Delivered;
                                     });
            if (everywhere)
                told.append({ChangeNews::Kind::Everywhere, *entry});
            continue;
        }
        const HistoryEntry *entry =
            _entries.openFor(change.userId, change.action, held.first().terminal.id);
        if (!entry || _toldNotYet.contains(entry->id))
            continue;
        _toldNotYet.insert(entry->id);
        told.append({ChangeNews::Kind::NotYet, *entry, std::move(held)});
    }
    return told;
}

void ChangeHistory::add(QList<ChangeHistoryLine> lines) {
    for (const ChangeHistoryLine &line : lines)
        _entries.apply(line);
    write(std::move(lines));
}

void ChangeHistory::write(QList<ChangeHistoryLine> lines) {
    emit changed();
    _writing.start([this, lines = std::move(lines)] {
        static std::atomic_bool told = false;
        if (!_file->append(lines) && !told.exchange(true))
            reportFailure(QStringLiteral("The change history could not be written"), {});
    });
}

} // namespace zemtal
