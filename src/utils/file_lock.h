#pragma once

// Locks that other processes honour: a lock file beside what it guards. A holder that dies
// frees its lock (the next taker finds its process gone, or finds a lock file that never
// named its holder); a living holder keeps it however long it holds it.

#include <QCoroTask>
#include <QLockFile>
#include <QString>

#include <chrono>
#include <memory>

namespace zemtal {

// The lock at `path`, or nothing at once when another holds it (`held` then says so) or the
// lock file can't be made.
std::unique_ptr<QLockFile> tryTakeLockFile(const QString &path, bool *held = nullptr);

// The lock at `path`, waiting for another holder without blocking the window, at most
// `patience`; nothing when it ran out or the lock file can't be made.
QCoro::Task<std::unique_ptr<QLockFile>> takeLockFile(QString path,
                                                     std::chrono::milliseconds patience);

} // namespace zemtal
