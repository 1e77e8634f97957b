#include "utils/panel_log.h"

#include "platform/platform.h"
#include "utils/directory_utils.h"

#include <QDateTime>
#include <QFileInfo>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace zemtal {

namespace {

// A message longer than this (an answer's whole body, say) is cut, so one message can't
// take the log past its bound.
constexpr qsizetype maxMessageCharacters = 64 * 1024;

struct LogState {
    std::mutex mutex; // one write (and rotation) at a time
    QString path;
    std::atomic<QtMessageHandler> previous = nullptr;
};

LogState &logState() {
    static LogState state;
    return state;
}

thread_local const QString *logTextInstead = nullptr;
// Set while this thread writes the log: a message raised meanwhile goes to the console only.
thread_local bool writingLog = false;

const char *levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

QString timestamp() {
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc() / 60;
    const int magnitude = qAbs(offset);
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QByteArray record(QtMsgType type, const char *category, const QString &message) {
    QString prefix =
        timestamp() + QLatin1Char(' ') + QLatin1String(levelName(type)) + QStringLiteral(": ");
    if (category && std::strcmp(category, "default") != 0)
        prefix += QLatin1String(category) + QStringLiteral(": ");
    QString text = message.left(maxMessageCharacters);
    if (text.size() < message.size())
        text += QStringLiteral(" [cut]");
    QString lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines += prefix + line + QLatin1Char('\n');
    return lines.toUtf8();
}

void rotate(const QString &path) {
    // Each step may find nothing to move; a failed one (another panel holds the file) only
    // lets the log grow a little longer.
    for (const auto &[from, to] : {std::pair(QStringLiteral(".2"), QStringLiteral(".3")),
                                   std::pair(QStringLiteral(".1"), QStringLiteral(".2")),
                                   std::pair(QString(), QStringLiteral(".1"))})
        platform::replaceFileDurably(path + from, path + to);
}

void writeToLog(const QByteArray &bytes) {
    LogState &state = logState();
    const std::lock_guard lock(state.mutex);
    if (state.path.isEmpty())
        return;
    const QFileInfo file(state.path);
    if (file.isFile() && file.size() > 0 && file.size() + bytes.size() > maxLogBytes)
        rotate(state.path);
    platform::appendToFile(state.path, bytes);
}

void logMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (!writingLog) {
        writingLog = true;
        try {
            writeToLog(record(type, context.category, logTextInstead ? *logTextInstead : message));
        } catch (...) { // the log never breaks what reports through it
        }
        writingLog = false;
    }
    if (const QtMessageHandler previous = logState().previous.load())
        previous(type, context, message);
}

} // namespace

QString getLogFilePath() {
    return joinPath(getWorkDirectoryPath(), QStringLiteral("zemtal-access-control.log"));
}

PanelLog::PanelLog(const QString &path) {
    LogState &state = logState();
    {
        const std::lock_guard lock(state.mutex);
        state.path = path;
    }
    state.previous = qInstallMessageHandler(logMessage);
}

PanelLog::~PanelLog() {
    LogState &state = logState();
    qInstallMessageHandler(state.previous.load());
    const std::lock_guard lock(state.mutex);
    state.path.clear();
}

LogTextInstead::LogTextInstead(const QString &logText)
    : _previous(logTextInstead) {
    logTextInstead = &logText;
}

LogTextInstead::~LogTextInstead() {
    logTextInstead = _previous;
}

} // namespace zemtal
