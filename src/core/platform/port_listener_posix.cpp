#include "core/platform/platform.h"
#include "core/platform/port_listener.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <time.h>
#include <unistd.h>

namespace zemtal::platform {

namespace {

// A process's ancestry is short; the bound only guards against a loop of reused ids.
constexpr int maxAncestors = 32;
// /proc/net/tcp has a line per socket: generous for a PC, and still bounded.
constexpr qint64 maxTableBytes = 16 * 1024 * 1024;
constexpr char listenState[] = "0A";

// The inode of the socket listening on `port` in one of /proc/net/tcp and tcp6, or nothing.
QString listeningInode(const QString &table, std::uint16_t port) {
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.read(maxTableBytes).split('\n');
    // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ..."
    for (qsizetype at = 1; at < lines.size(); ++at) {
        const QList<QByteArray> fields = lines[at].simplified().split(' ');
        if (fields.size() < 10 || fields[3] != listenState)
            continue;
        const QByteArray local = fields[1];
        const qsizetype colon = local.lastIndexOf(':');
        bool isNumber = false;
        if (colon >= 0 && local.mid(colon + 1).toUInt(&isNumber, 16) == port && isNumber)
            return QString::fromLatin1(fields[9]);
    }
    return {};
}

QStringList processIds() {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return QDir(QStringLiteral("/proc"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .filter(digits);
}

// What a link holds, as written: Qt would make "socket:[…]" a path.
QString linkText(const QString &link) {
    char target[256];
    const ssize_t length =
        ::readlink(QFile::encodeName(link).constData(), target, sizeof(target) - 1);
    return length > 0 ? QString::fromLatin1(target, qsizetype(length)) : QString();
}

// The process holding the socket among its descriptors; empty when none of those we may read.
QString holderOf(const QString &inode) {
    const QString socket = QStringLiteral("socket:[%1]").arg(inode);
    for (const QString &pid : processIds()) {
        const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
        const QStringList descriptors = QDir(folder).entryList(QDir::Files | QDir::System);
        for (const QString &descriptor : descriptors) {
            if (linkText(folder + QLatin1Char('/') + descriptor) == socket)
                return pid;
        }
    }
    return {};
}

QString executableOf(const QString &pid) {
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // An executable replaced while running (an update) reads as "<path> (deleted)".
    static const QRegularExpression deleted(QStringLiteral(" \\(deleted\\)$"));
    return target.remove(deleted);
}

// The parent's id, from after the command's name, which may hold spaces and parentheses.
QString parentOf(const QString &pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.read(4096);
    const qsizetype end = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    return fields.size() > 1 ? QString::fromLatin1(fields[1]) : QString();
}

std::chrono::nanoseconds clockTime(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

PortListener findPortListener(std::uint16_t port) {
    QString inode = listeningInode(QStringLiteral("/proc/net/tcp"), port);
    if (inode.isEmpty())
        inode = listeningInode(QStringLiteral("/proc/net/tcp6"), port);
    if (inode.isEmpty())
        return {.none = true, .executables = {}, .why = QStringLiteral("nothing listens")};
    QString pid = holderOf(inode);
    if (pid.isEmpty())
        return {.none = false,
                .executables = {QString()},
                .why = QStringLiteral("the process listening on port %1 can't be read (another "
                                      "account's)")
                           .arg(port)};
    PortListener listener;
    for (int depth = 0; depth < maxAncestors && !pid.isEmpty() && pid != QLatin1String("0");
         ++depth) {
        listener.executables.append(executableOf(pid));
        pid = parentOf(pid);
    }
    return listener;
}

std::chrono::milliseconds timeAsleep() {
    if (systemTools().timeAsleep)
        return systemTools().timeAsleep();
    return std::chrono::duration_cast<std::chrono::milliseconds>(clockTime(CLOCK_BOOTTIME) -
                                                                 clockTime(CLOCK_MONOTONIC));
}

} // namespace zemtal::platform
