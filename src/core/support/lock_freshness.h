#pragma once

// Keeps a long-held lock file fresh: its modification time is set anew at a steady pace, so
// that a taker on another PC tells a living holder from a dead one (see file_lock.h). Each
// refresh runs off the calling thread, as a network share may take seconds to answer.
//
// Before each refresh the file is read: a holder that slept (a PC suspended for longer than
// abandonedAfter) may find it taken over by another PC. It then stops refreshing a file that is
// no longer its own, disowns its lock (so that letting go leaves the new holder's file alone)
// and says so.

#include "core/support/file_lock.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <optional>

namespace zemtal {

class LockFreshness : public QObject {
    Q_OBJECT
public:
    // `lock` is the lock file at `path`, and must outlive this.
    LockFreshness(HeldLockFile &lock, QString path,
                  std::chrono::milliseconds every = lockRefreshEvery);
    // Waits for a refresh under way, so that none touches the file after its lock is let go.
    ~LockFreshness() override;
    LockFreshness(const LockFreshness &) = delete;
    LockFreshness &operator=(const LockFreshness &) = delete;

    bool isLost() const { return _lost; }

signals:
    // Another holder took the lock file over; `holder` is who it names now, if anyone.
    void lost(const std::optional<zemtal::LockHolder> &holder);

private:
    void refresh();
    void loseTo(const std::optional<LockHolder> &holder);

    HeldLockFile &_lock;
    QString _path;
    QTimer _timer;
    QFuture<void> _refreshing;
    bool _lost = false;
    std::atomic<bool> _failing = false; // said once on the console until a refresh works again
};

} // namespace zemtal
