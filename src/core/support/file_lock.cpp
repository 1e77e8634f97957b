#include "core/support/file_lock.h"

#include "core/platform/panel_instance.h"
#include "core/platform/platform.h"
#include "core/support/folder_clock.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSet>

#include <vector>

namespace zemtal {

namespace {

// How often a waiting taker looks again: the journal's holders keep it for milliseconds.
constexpr std::chrono::milliseconds retryPause{20};
// A taker makes the lock file, then writes its name in it, microseconds later. A file that
// still names no holder after this long belongs to one that died in between.
constexpr qint64 ownerlessAfterMs = 1000;

// The lock files this process holds, by absolute path, so that a lock file naming this
// process's id and held by none of its parts is known for a dead process's: ids are reused,
// and a process of the same name that inherits the dead holder's id would otherwise wait on
// itself.
struct HeldByThisProcess {
    QMutex mutex;
    QSet<QString> paths;
};

HeldByThisProcess &heldByThisProcess() {
    static HeldByThisProcess held;
    return held;
}

std::optional<LockHolder> namedHolder(const QString &path, const QLockFile &lock) {
    LockHolder holder;
    if (!lock.getLockInfo(&holder.pid, &holder.host, &holder.application))
        return std::nullopt;
    const QFileInfo file(path);
    holder.refreshed = file.lastModified();
    // NTFS may hand a file made again within seconds its predecessor's birth time: a lock
    // taken just after another was let go may show the earlier one's.
    holder.since = file.birthTime().isValid() ? file.birthTime() : holder.refreshed;
    return holder;
}

// A holder on another PC that has not refreshed its lock for longer than abandonedAfter. Its
// time was set by the folder's clock, so it is compared with that clock, read from a probe
// written beside it: never with this PC's, which may be minutes off the holder's. A time
// ahead of that clock counts as fresh: a lock is never taken on a guess.
bool silentTooLong(const QString &path, const LockHolder &holder) {
    const std::optional<QDateTime> now = folderClockNow(QFileInfo(path).absolutePath());
    return now && holder.refreshed.isValid() &&
           holder.refreshed.msecsTo(*now) > abandonedAfter().count();
}

// Asked only of a lock no part of this process holds (Qt's lock itself takes those of dead
// processes on this PC): one that still names no holder after a while, names this process (a
// dead holder's id that this process inherited), or names another PC that let it go silent,
// is a dead holder's.
bool isAbandoned(const QString &path, const std::optional<LockHolder> &holder) {
    if (!holder) {
        const QDateTime written = QFileInfo(path).lastModified();
        return written.isValid() &&
               written.msecsTo(QDateTime::currentDateTime()) > ownerlessAfterMs;
    }
    if (!holder->onThisHost())
        return silentTooLong(path, *holder);
    return holder->pid == QCoreApplication::applicationPid();
}

void reportTakeOver(const QString &path, const std::optional<LockHolder> &holder) {
    if (!holder) {
        qWarning().noquote() << "Taking over" << path << "from a holder that never named itself";
        return;
    }
    qWarning().noquote() << QStringLiteral("Taking over %1 from %2 (pid %3) on host %4, held "
                                           "since %5, last refreshed %6")
                                .arg(path, holder->application, QString::number(holder->pid),
                                     holder->host, holder->since.toString(Qt::ISODate),
                                     holder->refreshed.toString(Qt::ISODate));
}

// Removes an abandoned lock file and takes the lock, under the guard Qt's lock uses itself so
// that two takers never remove each other's fresh lock.
bool takeOver(const QString &path, QLockFile &lock) {
    if (!isAbandoned(path, namedHolder(path, lock)))
        return false;
    QLockFile guard(path + QStringLiteral(".rmlock"));
    if (!guard.tryLock(0))
        return false;
    const std::optional<LockHolder> holder = namedHolder(path, lock);
    if (!isAbandoned(path, holder) || !lock.removeStaleLockFile() || !lock.tryLock(0))
        return false;
    reportTakeOver(path, holder);
    return true;
}

} // namespace

std::chrono::milliseconds &abandonedAfter() {
    static std::chrono::milliseconds after = std::chrono::minutes(3);
    return after;
}

HeldLockFile::HeldLockFile(std::unique_ptr<QLockFile> lock, QString key, QByteArray naming)
    : lock(std::move(lock))
    , key(std::move(key))
    , _naming(std::move(naming)) {}

HeldLockFile::~HeldLockFile() {
    HeldByThisProcess &held = heldByThisProcess();
    const QMutexLocker locker(&held.mutex);
    if (lock)
        lock->unlock();
    held.paths.remove(key);
}

void HeldLockFile::disown() {
    HeldByThisProcess &held = heldByThisProcess();
    const QMutexLocker locker(&held.mutex);
    // Kept, never destroyed, until the process ends: its destructor would remove the new
    // holder's file. The list itself is never destroyed either, so the locks stay reachable.
    static auto *const disowned = new std::vector<QLockFile *>;
    if (lock)
        disowned->push_back(lock.release());
    held.paths.remove(key);
}

LockStanding lockStanding(const QString &path, const QByteArray &naming) {
    QFile file(path);
    if (!file.exists()) {
        // Gone from a folder that can still be written: someone removed it to take it over.
        return folderClockNow(QFileInfo(path).absolutePath()) ? LockStanding::TakenOver
                                                              : LockStanding::Unknown;
    }
    if (!file.open(QIODevice::ReadOnly))
        return LockStanding::Unknown;
    // A lock file is a few lines; read a little more than ours, so a longer one differs.
    const QByteArray held = file.read(naming.size() + 1);
    if (file.error() != QFileDevice::NoError)
        return LockStanding::Unknown;
    return held == naming ? LockStanding::Ours : LockStanding::TakenOver;
}

bool LockHolder::onThisHost() const {
    // As Qt's lock tells: a lock file that names no host was made on this one.
    return host.isEmpty() ||
           host == platform::systemTools().lockHostName.value_or(platform::lockHostName());
}

std::optional<LockHolder> lockHolder(const QString &path) {
    const QLockFile lock(path);
    return namedHolder(path, lock);
}

std::unique_ptr<HeldLockFile> tryTakeLockFile(const QString &path, bool *held) {
    const QString key = QFileInfo(path).absoluteFilePath();
    HeldByThisProcess &heldHere = heldByThisProcess();
    const QMutexLocker locker(&heldHere.mutex);
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // only a dead holder's lock is stale, not an old one
    bool taken = lock->tryLock(0);
    if (!taken && lock->error() == QLockFile::LockFailedError && !heldHere.paths.contains(key))
        taken = takeOver(path, *lock);
    if (held)
        *held = !taken && lock->error() == QLockFile::LockFailedError;
    if (!taken)
        return nullptr;
    heldHere.paths.insert(key);
    QFile written(path);
    const QByteArray naming = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    return std::make_unique<HeldLockFile>(std::move(lock), key, naming);
}

bool isLeftBehind(const QString &path) {
    {
        HeldByThisProcess &heldHere = heldByThisProcess();
        const QMutexLocker locker(&heldHere.mutex);
        if (heldHere.paths.contains(QFileInfo(path).absoluteFilePath()))
            return false;
    }
    const QLockFile lock(path);
    return QFileInfo::exists(path) && isAbandoned(path, namedHolder(path, lock));
}

QCoro::Task<std::unique_ptr<HeldLockFile>>
takeLockFile(QString path, std::chrono::milliseconds patience, bool *heldAtTheEnd) {
    const QDeadlineTimer deadline(patience);
    // Bounded by the deadline: each round either takes the lock or ends, or waits a pause.
    while (true) {
        bool held = false;
        if (auto lock = tryTakeLockFile(path, &held))
            co_return lock;
        if (heldAtTheEnd)
            *heldAtTheEnd = held;
        if (!held || deadline.hasExpired())
            co_return std::unique_ptr<HeldLockFile>();
        co_await QCoro::sleepFor(retryPause);
    }
}

bool refreshLockFile(const QString &path) {
    const std::optional<QDateTime> now = folderClockNow(QFileInfo(path).absolutePath());
    return now && platform::setModificationTime(path, *now);
}

} // namespace zemtal
