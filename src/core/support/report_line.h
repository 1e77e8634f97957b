#pragma once

// One console line, built in pieces. A customer's name is a piece of its own: the console
// shows it, the log file, which staff send to support, never receives it.

#include <QString>

namespace zemtal {

class ReportLine {
public:
    ReportLine() = default;
    // Plain text: a line that names no customer.
    ReportLine(const QString &text); // implicit: reportFailure takes lists of plain strings

    ReportLine &append(const QString &text);
    ReportLine &appendCustomerName(const QString &name);

    QString consoleText() const { return _console; }
    // The same line without the customers' names.
    QString logText() const { return _log; }

private:
    QString _console;
    QString _log;
};

} // namespace zemtal
