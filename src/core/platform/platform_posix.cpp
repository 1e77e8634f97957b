#include "core/platform/platform.h"
#include "core/platform/process_ending.h"
#include "core/platform/update_download_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace zemtal::platform {

QString documentsPath() {
    return qEnvironmentVariable("HOME") + QStringLiteral("/Documents");
}

QString knownDocumentsPath() {
    if (systemTools().knownDocuments)
        return *systemTools().knownDocuments;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString accountName() {
    return qEnvironmentVariable("USER");
}

bool sameFile(const QString &first, const QString &second) {
    const QString one = QFileInfo(first).canonicalFilePath();
    return !one.isEmpty() && one == QFileInfo(second).canonicalFilePath();
}

QChar pathSeparator() {
    return QLatin1Char('/');
}

QString validatorExecutableName() {
    return QStringLiteral("ZemtalHikvisionServer");
}

QString updateDownloadPath() {
    return QString::fromLatin1(linuxUpdateDownloadPath.data(),
                               qsizetype(linuxUpdateDownloadPath.size()));
}

namespace {

// The validator in a session of its own, watched through "setsid --fork --wait", which forks
// it, waits for it and ends with its exit status. (Without --fork, setsid execs the program
// itself unless it leads a process group, and the watcher would be the validator.) The watcher
// is never ended early, since that could come before its fork and the validator would never
// start: once unwatched, it is let go when it ends with the validator.
class SessionLaunch : public LaunchedProgram {
public:
    SessionLaunch()
        : _watcher(new QProcess(QCoreApplication::instance())) {}

    bool start(const QString &program, const QString &workingDirectory) {
        _watcher->setProgram(QStringLiteral("setsid"));
        _watcher->setArguments({QStringLiteral("--fork"), QStringLiteral("--wait"), program});
        _watcher->setWorkingDirectory(workingDirectory);
        _watcher->setStandardInputFile(QProcess::nullDevice());
        _watcher->setStandardOutputFile(QProcess::nullDevice());
        _watcher->setStandardErrorFile(QProcess::nullDevice());
        _watcher->start();
        return _watcher->waitForStarted(10'000);
    }

    ~SessionLaunch() override {
        if (_watcher->state() == QProcess::NotRunning) {
            delete _watcher;
            return;
        }
        QObject::connect(_watcher, &QProcess::finished, _watcher, &QObject::deleteLater);
    }
    SessionLaunch(const SessionLaunch &) = delete;
    SessionLaunch &operator=(const SessionLaunch &) = delete;

    std::optional<int> exitCode() override {
        if (_watcher->state() != QProcess::NotRunning)
            return std::nullopt;
        return _watcher->exitStatus() == QProcess::NormalExit ? _watcher->exitCode() : -1;
    }

private:
    QProcess *_watcher;
};

} // namespace

std::unique_ptr<LaunchedProgram>
startDetached(const QString &program, const QString &workingDirectory, LaunchFailure *failure) {
    auto launch = std::make_unique<SessionLaunch>();
    if (!launch->start(program, workingDirectory)) {
        if (failure)
            *failure = {LaunchFailure::Kind::Other, 0, QStringLiteral("setsid could not start"),
                        false};
        return nullptr;
    }
    return launch;
}

std::optional<LaunchFailure> launchFailureOfExitCode(int exitCode) {
    // setsid's own code when its exec failed: not executable, or not a program.
    if (exitCode == 126)
        return LaunchFailure{LaunchFailure::Kind::NotAProgram, exitCode,
                             QStringLiteral("it could not be executed"), false};
    return std::nullopt;
}

namespace {

// The file name of a process's executable, or an empty text for a process that has ended.
QString executableNameOf(const QString &pid) {
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (target.isEmpty()) {
        // Another user's process hides its executable from us, not the name it was started
        // under; one that has ended has neither.
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            return {};
        const QByteArray programPath = commandLine.read(4096).split('\0').first();
        return QFileInfo(QFile::decodeName(programPath)).fileName();
    }
    QString name = QFileInfo(target).fileName();
    // An executable replaced while running (an update) reads as "<name> (deleted)".
    name.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    return name;
}

QList<pid_t> processesNamed(const QString &imageName) {
    QList<pid_t> found;
    const pid_t self = getpid();
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (isPid && pid != self && executableNameOf(entry) == imageName)
            found.append(pid);
    }
    return found;
}

} // namespace

namespace detail {

QCoro::Task<> endProcessesNamed(QString imageName) {
    if (!systemTools().termination.isEmpty()) {
        // Built before the co_await: GCC 12 can't keep a braced list's temporaries across it.
        const QStringList arguments{imageName};
        co_await runForExitStatus(systemTools().termination, arguments);
        co_return;
    }
    // A kill that fails (EPERM: another user's process) leaves the process to be found.
    for (const pid_t pid : processesNamed(imageName))
        kill(pid, SIGKILL);
}

bool anyProcessNamed(const QString &imageName) {
    return !processesNamed(imageName).isEmpty();
}

} // namespace detail

QCoro::Task<std::optional<int>> grantReadExecute(QString path) {
    return runForExitStatus(QStringLiteral("chmod"),
                            {QStringLiteral("u+rx"), QStringLiteral("--"), path});
}

QString pingProgram() {
    return systemTools().ping.isEmpty() ? QStringLiteral("ping") : systemTools().ping;
}

QStringList pingArguments(const QString &address) {
    return {QStringLiteral("-c"), QStringLiteral("5"), address};
}

QString decodeSystemOutput(const QByteArray &output) {
    QStringDecoder decoder(QStringDecoder::System);
    return decoder.decode(output);
}

ReplaceOutcome replaceFileDurably(const QString &from, const QString &to) {
    const QByteArray target = QFile::encodeName(to);
    if (std::rename(QFile::encodeName(from).constData(), target.constData()) != 0)
        return {Replacement::Failed, QString::fromLocal8Bit(std::strerror(errno))};
    // The rename lives in the folder's entries: until they reach the disk, a power cut can
    // undo it.
    const QByteArray folder = QFile::encodeName(QFileInfo(to).absolutePath());
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = handle >= 0 && ::fsync(handle) == 0;
    const QString syncError = QString::fromLocal8Bit(std::strerror(errno));
    if (handle >= 0)
        ::close(handle);
    if (!synced)
        return {Replacement::NotLasting,
                QStringLiteral("renamed, but the folder could not be synced: ") + syncError};
    return {Replacement::Done, {}};
}

void markRunning(const QString &) {}

void askToHoldShutdown(quintptr, const QString &) {}

void letShutdownGo(quintptr) {}

} // namespace zemtal::platform
