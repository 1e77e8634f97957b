#include "utils/file_lock.h"

#include <QCoroTimer>
#include <QDeadlineTimer>

namespace zemtal {

namespace {

// How often a waiting taker looks again: the journal's holders keep it for milliseconds.
constexpr std::chrono::milliseconds retryPause{20};

} // namespace

std::unique_ptr<QLockFile> tryTakeLockFile(const QString &path, bool *held) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // only a dead holder's lock is stale, not an old one
    const bool taken = lock->tryLock(0);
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
