#pragma once

// The panel's log file: every console line, Qt's own messages included, also goes with its
// date and time to "zemtal-access-control.log" in the work directory, since a windowed
// program on Windows has no console. UTF-8, appended, one write per message, so two panels
// can share it; before a write would take it past 1 MiB it is rotated (.2 to .3, .1 to .2,
// the log to .1). A log that can't be written (a full disk, no regular file there) is
// skipped without a word: the panel goes on as if there were none.
//
// A line looks like
//   2025-03-01 18:04:11.250 +01:00 warning: Server not working
// and a message of several lines gives one such line each.

#include <QString>
#include <QtGlobal>

namespace zemtal {

inline constexpr qint64 maxLogBytes = 1024 * 1024;

// The log in the work directory; throws FileSystemError when the work directory can't be made.
QString getLogFilePath();

// While it lives, every message goes to the log at `path` (an empty path: nowhere) and then
// to the message handler that was installed before; that one comes back when it ends.
// Thread-safe: messages may come from any thread. One at a time.
class PanelLog {
public:
    explicit PanelLog(const QString &path);
    ~PanelLog();
    PanelLog(const PanelLog &) = delete;
    PanelLog &operator=(const PanelLog &) = delete;
};

// While it lives, the messages of this thread reach the log as `logText` instead of their
// own text: how a console line that names a customer reaches the log without the name.
class LogTextInstead {
public:
    explicit LogTextInstead(const QString &logText);
    ~LogTextInstead();
    LogTextInstead(const LogTextInstead &) = delete;
    LogTextInstead &operator=(const LogTextInstead &) = delete;

private:
    const QString *_previous;
};

} // namespace zemtal
