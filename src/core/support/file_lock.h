#pragma once

// Locks that other processes honour: a lock file beside what it guards. A holder that dies
// frees its lock (the next taker finds its process gone, or finds a lock file that never
// named its holder); a living holder keeps it however long it holds it.
//
// A taker can't see the processes of another PC that shares the folder, so a holder there
// counts as alive while its lock file's modification time is fresh: a long holder refreshes it
// every lockRefreshEvery (LockFreshness), and a lock from another PC silent for longer than
// abandonedAfter is taken over. Both sides read and set that time by the clock of the folder's
// file system (folder_clock.h), never by their own: the PCs' clocks may be minutes apart.

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLockFile;

namespace zemtal {

inline constexpr std::chrono::seconds lockRefreshEvery{30};
// How long a lock from another PC may stay unrefreshed before it is taken over: 3 minutes. A
// setting, so that a soak can let a sleeping panel's lock go stale within seconds.
std::chrono::milliseconds &abandonedAfter();

// A lock file this process holds; it is let go when this goes.
class HeldLockFile {
public:
    HeldLockFile(std::unique_ptr<QLockFile> lock, QString key, QByteArray naming);
    ~HeldLockFile();
    HeldLockFile(const HeldLockFile &) = delete;
    HeldLockFile &operator=(const HeldLockFile &) = delete;

    // What the lock file held once this process had taken it; empty when it could not be read.
    const QByteArray &naming() const { return _naming; }

    // Another holder took the lock file over: letting go must leave their file alone, where
    // Qt's lock would remove whatever stands at its path. The old file's handle stays open
    // until the process ends.
    void disown();

private:
    std::unique_ptr<QLockFile> lock;
    QString key; // the lock file's absolute path, among those this process holds
    QByteArray _naming;
};

// Whose the lock file at `path` is, for a holder that took it when it held `naming`.
enum class LockStanding {
    Ours,
    TakenOver, // it names another holder, or is gone from a folder that answers
    Unknown,   // it can't be read now (a share that does not answer)
};
LockStanding lockStanding(const QString &path, const QByteArray &naming);

// The holder a lock file names.
struct LockHolder {
    qint64 pid = 0;
    QString host; // the computer it runs on, as Qt's lock files name it
    QString application;
    QDateTime since;     // when it took the lock; where files keep no such time, `refreshed`
    QDateTime refreshed; // the file's modification time, by the folder's clock

    bool onThisHost() const;
};

// Who holds the lock at `path`, or nothing when no lock file there names a holder.
std::optional<LockHolder> lockHolder(const QString &path);

// The lock at `path`, or nothing at once when another holds it (`held` then says so) or the
// lock file can't be made. A lock file whose holder is known dead is taken over: removed, and
// made anew with this process's name in it, written and flushed before this returns.
std::unique_ptr<HeldLockFile> tryTakeLockFile(const QString &path, bool *held = nullptr);

// The lock file at `path` was left by a holder known dead, yet still stands: a file server may
// keep a crashed PC's handle open for a while, and the file can't be removed meanwhile.
bool isLeftBehind(const QString &path);

// The lock at `path`, waiting for another holder without blocking the window, at most
// `patience`; nothing when it ran out or the lock file can't be made (`held`, when given, then
// tells which, and outlives the wait).
QCoro::Task<std::unique_ptr<HeldLockFile>>
takeLockFile(QString path, std::chrono::milliseconds patience, bool *held = nullptr);

// Sets the modification time of the lock file at `path` to now by its folder's clock, leaving
// its content alone. False when that failed.
bool refreshLockFile(const QString &path);

} // namespace zemtal
