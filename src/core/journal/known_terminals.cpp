#include "core/journal/known_terminals.h"

#include "core/devices/devices_service.h"
#include "core/support/bounded_file.h"
#include "core/support/console_report.h"
#include "core/support/damaged_file.h"
#include "core/support/directory_utils.h"
#include "core/support/file_replace.h"
#include "core/support/json_fields.h"
#include "core/support/json_reader.h"

#include <QFileInfo>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace zemtal {

namespace {

// A gym has a handful of terminals; a file of thousands is none of ours.
constexpr qint64 maxKnownTerminalsBytes = 1024 * 1024;
constexpr std::size_t maxKnownTerminals = 10'000;
// A terminal listed again is stored as such at most this often: its claim is measured in days,
// and a store per synchronisation run would cost a durable write each time.
constexpr std::chrono::hours relistedStoreEvery{1};

struct KnownFile {
    QList<KnownTerminal> terminals;
    bool keptAside = false; // the file was damaged and moved aside: what was recovered is unstored
};

// The file's terminals; nothing when it could not be read at all, which says nothing of its
// content. One that was read and is no list of terminals is moved aside, and reads as the whole
// terminals before the damage.
std::optional<KnownFile> readKnown(const QString &path) {
    if (!QFileInfo::exists(path))
        return KnownFile{};
    QByteArray text;
    try {
        text = readBoundedFile(path, maxKnownTerminalsBytes);
        return KnownFile{decodeKnownTerminals(text), false};
    } catch (const FileReadError &error) {
        reportFailure(QStringLiteral("Error reading the known terminals"),
                      {QString::fromUtf8(error.what())});
        return std::nullopt;
    } catch (...) { // no regular file, far too large, or no list of terminals
        reportFailure(QStringLiteral("The known terminals could not be decoded"),
                      {currentExceptionText()});
    }
    try {
        const QList<KnownTerminal> recovered = recoverKnownTerminals(text);
        const QString keptAs = keepDamagedFile(path);
        reportFailure(
            QStringLiteral("The undecodable known terminals were kept as"),
            {keptAs, QStringLiteral("%1 of its terminals were recovered").arg(recovered.size())});
        KnownTerminalsNotice::instance().damagedFileKept(keptAs, recovered.size());
        return KnownFile{recovered, true};
    } catch (const FileSystemError &error) {
        reportFailure(QStringLiteral("Error keeping the known terminals aside"),
                      {QString::fromUtf8(error.what())});
        return std::nullopt;
    }
}

QCoro::Task<bool> storeKnown(QString path, QList<KnownTerminal> known) {
    try {
        createDirIfNotExists(QFileInfo(path).absolutePath());
        // Awaited into a name first: GCC 12 leaked this coroutine's frame when it returned from
        // an if whose condition awaited the write.
        const bool stored = co_await writeFileReplacing(path, encodeKnownTerminals(known));
        co_return stored;
    } catch (...) {
        reportFailure(QStringLiteral("Error storing the known terminals"),
                      {currentExceptionText()});
        co_return false;
    }
}

// Records the terminal as listed now; true when that is worth a store.
bool recordListed(QList<KnownTerminal> &known, const Device &listed, const QDateTime &now) {
    const auto found =
        std::find_if(known.begin(), known.end(), [&listed](const KnownTerminal &entry) {
            return entry.terminal.id == listed.id;
        });
    if (found == known.end()) {
        known.append({listed, now});
        return true;
    }
    // A time ahead of now is a clock that was put back: the terminal is listed now all the same.
    const bool stale = found->lastListed.addSecs(relistedStoreEvery.count() * 3600) < now ||
                       found->lastListed > now;
    const bool moved = found->terminal.ip != listed.ip || found->terminal.name != listed.name;
    if (stale)
        found->lastListed = now;
    if (moved)
        found->terminal = listed;
    return stale || moved;
}

} // namespace

KnownTerminal KnownTerminal::fromJson(const nlohmann::json &object) {
    KnownTerminal known;
    known.terminal = Device::fromJson(object);
    known.lastListed =
        QDateTime::fromString(json_fields::requireString(object, "lastListed"), Qt::ISODateWithMs);
    if (!known.lastListed.isValid())
        throw std::runtime_error("\"lastListed\" is no time");
    known.lastListed = known.lastListed.toUTC();
    return known;
}

nlohmann::ordered_json KnownTerminal::toJson() const {
    return {{"id", terminal.id},
            {"ip", terminal.ip.toStdString()},
            {"name", terminal.name.toStdString()},
            {"lastListed", lastListed.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
}

bool KnownTerminal::claims(const QDateTime &now) const {
    return lastListed.addDays(claimLasts.count()) >= now;
}

QList<KnownTerminal> decodeKnownTerminals(QByteArrayView text) {
    const auto decoded = parseJson(text);
    if (!decoded.is_array())
        throw std::runtime_error("The known terminals are not a JSON array");
    if (decoded.size() > maxKnownTerminals)
        throw std::runtime_error("The known terminals are far too many");
    QList<KnownTerminal> known;
    for (const auto &element : decoded)
        known.append(KnownTerminal::fromJson(element));
    return known;
}

QByteArray encodeKnownTerminals(const QList<KnownTerminal> &known) {
    auto array = nlohmann::ordered_json::array();
    for (const KnownTerminal &terminal : known)
        array.push_back(terminal.toJson());
    return QByteArray::fromStdString(array.dump());
}

QList<KnownTerminal> recoverKnownTerminals(QByteArrayView text) {
    QList<KnownTerminal> recovered;
    // Each whole object of the top-level array is taken as it ends, and dropped from the tree.
    const auto takeWhole = [&recovered](int depth, nlohmann::json::parse_event_t event,
                                        nlohmann::json &parsed) {
        if (depth != 1 || event != nlohmann::json::parse_event_t::object_end)
            return true;
        try {
            if (recovered.size() < qsizetype(maxKnownTerminals))
                recovered.append(KnownTerminal::fromJson(parsed));
        } catch (...) { // a terminal that is no terminal: the others may still be
        }
        return false;
    };
    try {
        parseJson(text, takeWhole);
    } catch (...) { // the damage: what came before it is kept
    }
    return recovered;
}

QString knownTerminalsPath() {
    return joinPath(QFileInfo(getSyncFilePath()).absolutePath(),
                    QStringLiteral("known_terminals.json"));
}

QCoro::Task<QList<KnownTerminal>> rememberListedTerminals(const JournalAccess &,
                                                          QList<Device> listed, QDateTime now) {
    const QString path = knownTerminalsPath();
    const std::optional<KnownFile> read = readKnown(path);
    QList<KnownTerminal> known = read ? read->terminals : QList<KnownTerminal>{};
    bool changed = read && read->keptAside;
    QSet<std::int64_t> seen; // a configuration may list an id twice: the first one counts
    for (const Device &terminal : std::as_const(listed)) {
        if (!seen.contains(terminal.id))
            changed = recordListed(known, terminal, now) || changed;
        seen.insert(terminal.id);
    }
    // A file that can't be read at all is left as it is: what it holds may still be whole.
    if (read && changed)
        co_await storeKnown(path, known);
    co_return known;
}

QCoro::Task<bool> forgetKnownTerminal(const JournalAccess &, std::int64_t terminalId) {
    const QString path = knownTerminalsPath();
    std::optional<KnownFile> known = readKnown(path);
    if (!known)
        co_return false;
    const qsizetype removed = known->terminals.removeIf(
        [terminalId](const KnownTerminal &entry) { return entry.terminal.id == terminalId; });
    if (removed == 0 && !known->keptAside)
        co_return true;
    co_return co_await storeKnown(path, known->terminals);
}

QCoro::Task<QList<KnownTerminal>> getAbsentKnownTerminals() {
    try {
        const auto access = co_await enterJournal();
        const DeviceRead read = co_await readDevices(DeviceList::Terminals);
        if (!read) {
            reportFailure(QStringLiteral("Error reading the known terminals"),
                          {read.error().reason});
            co_return QList<KnownTerminal>{};
        }
        const QList<Device> &listed = *read;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<KnownTerminal> known = co_await rememberListedTerminals(access, listed, now);
        known.removeIf([&](const KnownTerminal &entry) {
            return !entry.claims(now) ||
                   std::any_of(listed.cbegin(), listed.cend(), [&entry](const Device &terminal) {
                       return terminal.id == entry.terminal.id;
                   });
        });
        co_return known;
    } catch (...) {
        reportFailure(QStringLiteral("Error reading the known terminals"),
                      {currentExceptionText()});
        co_return QList<KnownTerminal>{};
    }
}

KnownTerminalsNotice &KnownTerminalsNotice::instance() {
    static KnownTerminalsNotice notice;
    return notice;
}

void KnownTerminalsNotice::damagedFileKept(const QString &keptAs, qsizetype recovered) {
    _keptDamagedAs = keptAs;
    _recovered = recovered;
    emit damagedFileFound(keptAs);
}

} // namespace zemtal
