#include "core/journal/sync_service.h"

#include "core/devices/devices_service.h"
#include "core/journal/journal_access.h"
#include "core/journal/journal_events.h"
#include "core/journal/journal_recovery.h"
#include "core/journal/known_terminals.h"
#include "core/journal/sync_journal_text.h"
#include "core/platform/platform.h"
#include "core/support/bounded_file.h"
#include "core/support/console_report.h"
#include "core/support/damaged_file.h"
#include "core/support/directory_utils.h"
#include "core/support/file_replace.h"
#include "core/support/file_retry.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zemtal {

namespace {

struct Journal {
    QList<SyncRegister> registers;
    // The file was read whole but is no journal, and could not be mended: a store must keep it
    // aside, never overwrite it. `registers` are then its whole changes before the damage.
    bool damaged = false;
};

// Ten million registers: far beyond any gym's journal, yet a bound on what one read may hold.
// A journal that is no regular file (a FIFO would block the window) or is larger reads as
// damaged, and is kept aside at the next change.
constexpr qint64 maxJournalBytes = 1LL << 30;

SyncJournalText &journalText() {
    static SyncJournalText text;
    return text;
}

// One try at reading the journal: nothing when it could not be read at all (the reason in
// `why`), which says nothing about its content.
std::optional<Journal> tryReadJournal(QString *why) {
    const QString path = getSyncFilePath();
    QByteArray text;
    try {
        createFileIfNotExists(path);
        text = readBoundedFile(path, maxJournalBytes);
    } catch (const FileReadError &error) {
        *why = QString::fromUtf8(error.what());
        return std::nullopt;
    } catch (const FileSystemError &error) {
        *why = QString::fromUtf8(error.what());
        return std::nullopt;
    } catch (...) { // no regular file, or too large
        reportFailure(QStringLiteral("Error getting sync registers"), {currentExceptionText()});
        return Journal{{}, true};
    }
    try {
        return Journal{journalText().decode(text), false};
    } catch (DamagedJournalText &damage) {
        reportFailure(QStringLiteral("Error getting sync registers"),
                      {QString::fromUtf8(damage.what())});
        return Journal{std::move(damage.wholeBefore), true};
    } catch (...) {
        reportFailure(QStringLiteral("Error getting sync registers"), {currentExceptionText()});
        return Journal{{}, true};
    }
}

// A journal read whole that is no journal: kept aside, and its whole changes before the damage
// stored at once as the journal, so that they stay pending and the staff learn of it. Should
// either step fail it stays damaged, and the next store keeps it aside.
QCoro::Task<Journal> mendDamagedJournal(Journal journal) {
    const QString path = getSyncFilePath();
    QString keptAs;
    try {
        keptAs = keepDamagedFile(path);
    } catch (const FileSystemError &error) {
        reportFailure(QStringLiteral("Error keeping the damaged sync journal aside"),
                      {QString::fromUtf8(error.what())});
        co_return journal;
    }
    reportFailure(QStringLiteral("The sync journal could not be decoded; it was kept as"),
                  {keptAs});
    if (!co_await writeFileReplacing(path, journalText().encode(journal.registers))) {
        // Else the journal would start afresh without the changes read back.
        if (!QFile::rename(keptAs, path))
            reportFailure(QStringLiteral("Error putting the damaged sync journal back"), {keptAs});
        co_return journal;
    }
    const auto recovered = static_cast<int>(journal.registers.size());
    reportFailure(QStringLiteral("The changes whole before the damage stay pending"),
                  {QStringLiteral("%1 changes").arg(recovered)});
    emit JournalEvents::instance().journalStored();
    JournalRecoveries::instance().record({keptAs, recovered});
    journal.damaged = false;
    co_return journal;
}

// The journal, read again for a moment while it can't be read (another program holding it,
// a failing read). Throws when it still can't: only text that was read and is no journal
// counts as damaged, so an intact journal is never set aside for a passing fault.
QCoro::Task<Journal> readJournal() {
    FileRetry retry;
    QString why;
    // No co_await in the loop's condition: GCC 12 evaluates it even when cut short.
    std::optional<Journal> journal = tryReadJournal(&why);
    while (!journal) {
        if (!co_await retry.pauseBeforeNextTry())
            throw FileSystemError("Cannot read the sync journal: " + why.toStdString());
        journal = tryReadJournal(&why);
    }
    if (journal->damaged)
        co_return co_await mendDamagedJournal(std::move(*journal));
    co_return std::move(*journal);
}

// Moves the journal that could not be decoded to a new name beside it.
void keepDamagedJournal(const QString &path) {
    const QString keptPath = keepDamagedFile(path);
    if (!keptPath.isEmpty())
        reportFailure(QStringLiteral("The sync journal could not be decoded; it was kept as"),
                      {keptPath});
}

// Replaces the file whole: a crash leaves the old or the new journal, never a mix.
QCoro::Task<bool> _storeSyncRegisters(QList<SyncRegister> registers, bool replacesDamaged) {
    try {
        const QString path = getSyncFilePath();
        if (replacesDamaged)
            keepDamagedJournal(path);
        // The save file needs only its folder; it creates the journal itself.
        createDirIfNotExists(QFileInfo(path).absolutePath());
        if (!co_await writeFileReplacing(path, journalText().encode(registers)))
            throw FileSystemError("Cannot write " + path.toStdString());
        emit JournalEvents::instance().journalStored();
        co_return true;
    } catch (...) {
        reportFailure(QStringLiteral("Error storing sync registers list"),
                      {currentExceptionText()});
        co_return false;
    }
}

bool isSignedByAll(const QList<Device> &terminals, const SyncRegister &syncRegister) {
    return std::all_of(terminals.begin(), terminals.end(), [&](const Device &terminal) {
        return isSyncRegisterSignedByDevice(terminal, syncRegister);
    });
}

// The terminals whose changes the journal keeps: those listed now and those listed within
// claimLasts (a terminal out of config.json for a while still lacks what it missed meanwhile).
QCoro::Task<QList<Device>> withKnownClaims(const JournalAccess &access, QList<Device> listed) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<KnownTerminal> known = co_await rememberListedTerminals(access, listed, now);
    for (const KnownTerminal &entry : known) {
        if (entry.claims(now))
            listed.append(entry.terminal);
    }
    co_return listed;
}

// Every terminal listed when a change enters the journal claims it, even one taken out of
// config.json before any run. A configuration that can't be read then records nothing.
QCoro::Task<> rememberTerminalsListedNow(const JournalAccess &access) {
    DeviceRead listed = co_await getAllHikvisions();
    if (!listed)
        co_return;
    co_await rememberListedTerminals(access, std::move(*listed), QDateTime::currentDateTimeUtc());
}

enum class Repeat { Append, SkipWhenPending };

// The action of the journal's last register for the customer, if any.
std::optional<SyncAction> latestActionFor(const QList<SyncRegister> &registers,
                                          const QString &userId) {
    const auto latest =
        std::find_if(registers.crbegin(), registers.crend(),
                     [&userId](const SyncRegister &entry) { return entry.userId == userId; });
    if (latest == registers.crend())
        return std::nullopt;
    return latest->action;
}

QCoro::Task<bool> _appendSyncRegister(SyncAction action, User user, Repeat repeat) {
    try {
        const auto access = co_await enterJournal();
        auto journal = co_await readJournal();
        if (repeat == Repeat::SkipWhenPending &&
            latestActionFor(journal.registers, user.id) == action)
            co_return true;
        const SyncRegister change{action, {}, user.id, user.name};
        co_await rememberTerminalsListedNow(access);
        journal.registers.append(change);
        if (!co_await _storeSyncRegisters(journal.registers, journal.damaged))
            co_return false;
        emit JournalEvents::instance().changeJournalled(change);
        co_return true;
    } catch (...) {
        reportFailure(QStringLiteral("Error adding sync register"), {currentExceptionText()});
        co_return false;
    }
}

} // namespace

QCoro::Task<QList<SyncRegister>> getSyncRegisters() {
    try {
        const auto access = co_await enterJournal();
        co_return (co_await readJournal()).registers;
    } catch (...) {
        reportFailure(QStringLiteral("Error getting sync registers"), {currentExceptionText()});
        co_return QList<SyncRegister>{};
    }
}

QCoro::Task<bool> addSyncRegister(SyncAction action, User user) {
    return _appendSyncRegister(action, std::move(user), Repeat::Append);
}

QCoro::Task<bool> addSyncRegisterUnlessPending(SyncAction action, User user) {
    return _appendSyncRegister(action, std::move(user), Repeat::SkipWhenPending);
}

QCoro::Task<QList<SyncReceipt>> signSyncRegisters(QList<SyncReceipt> receipts) {
    if (receipts.isEmpty())
        co_return receipts;
    try {
        const auto access = co_await enterJournal();
        auto journal = co_await readJournal();
        if (journal.damaged)
            throw std::runtime_error("The sync journal cannot be read");
        QList<SyncReceipt> leftUnsigned;
        QSet<std::int64_t> stopped; // terminals with a receipt left unsigned
        for (const SyncReceipt &receipt : std::as_const(receipts)) {
            const qsizetype index = receipt.index;
            if (stopped.contains(receipt.terminal.id)) {
                leftUnsigned.append(receipt);
            } else if (index < 0 || index >= journal.registers.size() ||
                       !isSameChange(journal.registers[index], receipt.applied)) {
                reportFailure(QStringLiteral("Error signing sync register"),
                              {QStringLiteral("The sync register at %1 is not the change that "
                                              "was applied")
                                   .arg(index)});
                stopped.insert(receipt.terminal.id);
                leftUnsigned.append(receipt);
            } else {
                journal.registers[index].syncedDevices.append(receipt.terminal.id);
            }
        }
        if (leftUnsigned.size() < receipts.size() &&
            !co_await _storeSyncRegisters(journal.registers, false))
            throw std::runtime_error("The signed sync journal could not be stored");
        co_return leftUnsigned;
    } catch (...) {
        reportFailure(QStringLiteral("Error signing sync register"), {currentExceptionText()});
        co_return receipts;
    }
}

bool isSyncRegisterSignedByDevice(const Device &device, const SyncRegister &syncRegister) {
    return syncRegister.syncedDevices.contains(device.id);
}

bool isSameChange(const SyncRegister &first, const SyncRegister &second) {
    return first.action == second.action && first.userId == second.userId &&
           first.userName == second.userName;
}

QCoro::Task<DropResult> dropSyncChangeForDevice(Device device, SyncRegister change) {
    try {
        const auto access = co_await enterJournal();
        auto journal = co_await readJournal();
        if (journal.damaged)
            throw std::runtime_error("The sync journal cannot be read");
        const auto pending = std::find_if(
            journal.registers.begin(), journal.registers.end(), [&](const SyncRegister &entry) {
                return isSameChange(entry, change) && !isSyncRegisterSignedByDevice(device, entry);
            });
        if (pending == journal.registers.end())
            co_return DropResult::NotPending;
        pending->syncedDevices.append(device.id);
        if (!co_await _storeSyncRegisters(journal.registers, false))
            throw std::runtime_error("The signed sync journal could not be stored");
        // The customer's id alone: the log file names no customer.
        const QString account = platform::accountName();
        reportFailure(
            QStringLiteral("Sync change dropped by %1 for device %2 (%3): %4 of customer "
                           "%5; that device will not receive it")
                .arg(account.isEmpty() ? QStringLiteral("an unnamed account") : account)
                .arg(device.id)
                .arg(device.ip, QString::fromLatin1(syncActionText(change.action)), change.userId),
            {});
        co_return DropResult::Dropped;
    } catch (...) {
        reportFailure(QStringLiteral("Error dropping sync register"), {currentExceptionText()});
        co_return DropResult::Failed;
    }
}

QCoro::Task<SignedRemoval> deleteSyncRegistersSignedByAll(qsizetype count,
                                                          QList<Device> runTerminals) {
    try {
        const auto access = co_await enterJournal();
        // A run that started with terminals never reads a configuration that is gone for a
        // moment (saved by delete and rename) as "no terminals": that would drop a change a
        // terminal still lacks. Nor a list lost in an edit, whoever started.
        DeviceRead listed = co_await readDevices(DeviceList::Terminals);
        if (runTerminals.isEmpty())
            listed = noFileAsEmpty(std::move(listed));
        if (!listed) {
            reportFailure(QStringLiteral("Error removing signed sync registers"),
                          {listed.error().reason});
            co_return SignedRemoval{listed.error().listsNothing()
                                        ? SignedRemoval::Result::NoTerminalList
                                        : SignedRemoval::Result::Failed};
        }
        QList<Device> terminals = runTerminals;
        terminals.append(*listed);
        terminals = co_await withKnownClaims(access, std::move(terminals));
        auto journal = co_await readJournal();
        if (journal.damaged)
            throw std::runtime_error("The sync journal cannot be read");
        const qsizetype sizeBefore = journal.registers.size();
        const auto considered =
            journal.registers.begin() + std::clamp<qsizetype>(count, 0, sizeBefore);
        journal.registers.erase(std::remove_if(journal.registers.begin(), considered,
                                               [&](const SyncRegister &entry) {
                                                   return isSignedByAll(terminals, entry);
                                               }),
                                considered);
        if (journal.registers.size() != sizeBefore &&
            !co_await _storeSyncRegisters(journal.registers, false))
            throw std::runtime_error("The shortened sync journal could not be stored");
        co_return SignedRemoval{SignedRemoval::Result::Done};
    } catch (...) {
        reportFailure(QStringLiteral("Error removing signed sync registers"),
                      {currentExceptionText()});
        co_return SignedRemoval{SignedRemoval::Result::Failed};
    }
}

QCoro::Task<ForgetResult> forgetTerminal(Device terminal) {
    try {
        {
            const auto access = co_await enterJournal();
            DeviceRead listed = co_await readDevices(DeviceList::Terminals);
            listed = noFileAsEmpty(std::move(listed));
            if (!listed) {
                reportFailure(QStringLiteral("Error forgetting a device"), {listed.error().reason});
                co_return ForgetResult::Failed;
            }
            if (std::any_of(listed->cbegin(), listed->cend(),
                            [&terminal](const Device &entry) { return entry.id == terminal.id; }))
                co_return ForgetResult::StillListed;
            if (!co_await forgetKnownTerminal(access, terminal.id))
                co_return ForgetResult::Failed;
        }
        const QString account = platform::accountName();
        reportFailure(QStringLiteral("Device %1 (%2) forgotten by %3: the journal no longer keeps "
                                     "the changes it lacks")
                          .arg(terminal.id)
                          .arg(terminal.ip,
                               account.isEmpty() ? QStringLiteral("an unnamed account") : account),
                      {});
        // What every other terminal signed goes now; a removal that fails leaves it to the next.
        co_await deleteSyncRegistersSignedByAll(std::numeric_limits<qsizetype>::max(), {});
        co_return ForgetResult::Forgotten;
    } catch (...) {
        reportFailure(QStringLiteral("Error forgetting a device"), {currentExceptionText()});
        co_return ForgetResult::Failed;
    }
}

} // namespace zemtal
