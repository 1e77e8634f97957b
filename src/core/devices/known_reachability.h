#pragma once

// What the panel last learnt of each device's reachability, kept for the program's life, so a
// page opened again shows it at once instead of starting every device as unreachable.

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace zemtal {

struct KnownReachability {
    bool reachable = false;
    // When the device was first seen in that state (wall time, for showing "desde las 10:42").
    QDateTime since;
};

class ReachabilityRecord : public QObject {
    Q_OBJECT
public:
    // The one instance, created on first use. Use only on the UI thread.
    static ReachabilityRecord &instance();

    // Nothing until a check of that address has answered.
    std::optional<KnownReachability> lastKnown(const QString &address) const;
    // A check's answer; `since` moves only when the state changes.
    void record(const QString &address, bool reachable);

signals:
    // The address was checked for the first time, or answered otherwise than before.
    void changed(const QString &address, bool reachable);

private:
    ReachabilityRecord() = default;

    QHash<QString, KnownReachability> _known;
};

} // namespace zemtal
