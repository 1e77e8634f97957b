#pragma once

// Every terminal the panel has seen in config.json, kept in hikvision/known_terminals.json
// beside the journal: its id, address, name and when the configuration last listed it. A
// terminal taken out of the configuration for a while (away for repair) keeps its claim on the
// journal's changes: a change leaves the journal only once every terminal listed in the last
// claimLasts has signed it, or the staff forget the terminal. The file is written like the
// journal (whole, durably) and only while the journal's turn is held.

#include "core/devices/device.h"
#include "core/journal/journal_access.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <chrono>

namespace zemtal {

// How long a terminal no longer listed keeps its claim.
inline constexpr std::chrono::days claimLasts{30};

struct KnownTerminal {
    Device terminal;
    QDateTime lastListed; // UTC

    // Strict: the terminal's members as in config.json, and "lastListed" an ISO 8601 time.
    static KnownTerminal fromJson(const nlohmann::json &object);
    nlohmann::ordered_json toJson() const;
    // Listed within claimLasts of `now`: the journal keeps what it lacks.
    bool claims(const QDateTime &now) const;
};

QString knownTerminalsPath();

// The file's text, a compact JSON array of KnownTerminal objects; decoding throws on any
// departure (nesting and size bounded).
QList<KnownTerminal> decodeKnownTerminals(QByteArrayView text);
// Of a text that does not decode, the whole terminals before the damage (a file cut short keeps
// those it held before the cut).
QList<KnownTerminal> recoverKnownTerminals(QByteArrayView text);
QByteArray encodeKnownTerminals(const QList<KnownTerminal> &known);

// The known terminals, with those of `listed` (the configuration's terminals now) recorded as
// listed `now`; the file is stored when that changed anything worth keeping. A file that is no
// list of terminals is moved aside and started afresh from `listed` (KnownTerminalsNotice tells
// the staff). A file that can't be read or written costs nothing but the console's warning: the
// terminals listed now still claim. Call holding the journal's turn.
QCoro::Task<QList<KnownTerminal>> rememberListedTerminals(const JournalAccess &access,
                                                          QList<Device> listed, QDateTime now);

// Removes the terminal from the known terminals; false (the console says why) when the file
// could not be stored. Call holding the journal's turn.
QCoro::Task<bool> forgetKnownTerminal(const JournalAccess &access, std::int64_t terminalId);

// The known terminals that still claim, but config.json no longer lists; nothing when the
// configuration can't be read (one missing for a moment must not show every terminal as gone).
QCoro::Task<QList<KnownTerminal>> getAbsentKnownTerminals();

// What the staff must hear of the file, for the program's life.
class KnownTerminalsNotice : public QObject {
    Q_OBJECT
public:
    static KnownTerminalsNotice &instance();

    // Where a damaged file was moved to; empty while none was found.
    const QString &keptDamagedAs() const { return _keptDamagedAs; }
    // How many of its terminals could still be read, and are kept.
    qsizetype recovered() const { return _recovered; }
    void damagedFileKept(const QString &keptAs, qsizetype recovered);

signals:
    void damagedFileFound(const QString &keptAs);

private:
    KnownTerminalsNotice() = default;

    QString _keptDamagedAs;
    qsizetype _recovered = 0;
};

} // namespace zemtal
