#include "core/support/lock_freshness.h"

#include <QtConcurrent>

namespace zemtal {

LockFreshness::LockFreshness(HeldLockFile &lock, QString path, std::chrono::milliseconds every)
    : _lock(lock)
    , _path(std::move(path)) {
    _timer.setInterval(every);
    connect(&_timer, &QTimer::timeout, this, &LockFreshness::refresh);
    _timer.start();
}

LockFreshness::~LockFreshness() {
    _timer.stop();
    _refreshing.waitForFinished();
}

void LockFreshness::refresh() {
    if (!_refreshing.isFinished())
        return; // a share that slow gets no second refresh queued behind the first
    _refreshing =
        QtConcurrent::run([this, naming = _lock.naming()] {
            // A file read back empty at the start can't be told from another's: kept fresh, as
            // ever.
            const LockStanding standing =
                naming.isEmpty() ? LockStanding::Ours : lockStanding(_path, naming);
            if (standing == LockStanding::TakenOver) {
                const std::optional<LockHolder> holder = lockHolder(_path);
                QMetaObject::invokeMethod(
                    this, [this, holder] { loseTo(holder); }, Qt::QueuedConnection);
                return;
            }
            const bool refreshed = standing == LockStanding::Ours && refreshLockFile(_path);
            if (!refreshed && !_failing.exchange(true))
                qWarning().noquote()
                    << QStringLiteral("Cannot refresh %1: a panel on another PC "
                                      "may take it over after %2 minutes")
                           .arg(_path)
                           .arg(std::chrono::duration_cast<std::chrono::minutes>(abandonedAfter())
                                    .count());
            if (refreshed)
                _failing = false;
        });
}

void LockFreshness::loseTo(const std::optional<LockHolder> &holder) {
    if (_lost)
        return;
    _lost = true;
    _timer.stop();
    _lock.disown();
    qWarning().noquote() << QStringLiteral(
                                "%1 was taken over by %2; this panel no longer holds it and stops "
                                "refreshing it")
                                .arg(_path,
                                     holder ? QStringLiteral("%1 (pid %2) on host %3")
                                                  .arg(holder->application,
                                                       QString::number(holder->pid), holder->host)
                                            : QStringLiteral("another panel, which removed it"));
    emit lost(holder);
}

} // namespace zemtal
