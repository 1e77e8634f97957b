#include "utils/file_lock.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>

namespace zemtal {

namespace {

// How often a waiting taker looks again: the journal's holders keep it for milliseconds.
constexpr std::chrono::milliseconds retryPause{20};
// A taker makes the lock file, then writes its name in it, microseconds later. A file that
// still names no holder after this long belongs to one that died in between.
constexpr qint64 ownerlessAfterMs = 1000;

bool isOwnerless(const QString &path, const QLockFile &lock) {
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application))
        return false;
    const QDateTime written = QFileInfo(path).lastModified();
    return written.isValid() && written.msecsTo(QDateTime::currentDateTime()) > ownerlessAfterMs;
}

} // namespace

std::unique_ptr<QLockFile> tryTakeLockFile(const QString &path, bool *held) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // only a dead holder's lock is stale, not an old one
    bool taken = lock->tryLock(0);
    if (!taken && lock->error() == QLockFile::LockFailedError && isOwnerless(path, *lock))
        taken = lock->removeStaleLockFile() && lock->tryLock(0);
    if (held)
        *held = !taken && lock->error() == QLockFile::LockFailedError;
    return taken ? std::move(lock) : nullptr;
}

QCoro::Task<std::unique_ptr<QLockFile>> takeLockFile(QString path,
                                                     std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    // Bounded by the deadline: each round either takes the lock or ends, or waits a pause.
    while (true) {
        bool held = false;
        if (auto lock = tryTakeLockFile(path, &held))
            co_return lock;
        if (!held || deadline.hasExpired())
            co_return std::unique_ptr<QLockFile>();
        co_await QCoro::sleepFor(retryPause);
    }
}

} // namespace zemtal
