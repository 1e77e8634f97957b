#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace zemtal::test {

// A `ping` of ours run in place of the system's (platform::systemTools()) for as long as it
// lives: it records its arguments, prints the output it was given, and can be held until
// released.
class StandInPing {
public:
    StandInPing();
    ~StandInPing();
    StandInPing(const StandInPing &) = delete;
    StandInPing &operator=(const StandInPing &) = delete;

    // What every following run prints on standard output and standard error.
    void setOutput(const QByteArray &standardOutput, const QByteArray &standardError = {});
    // What runs for this address print on standard output instead.
    void setOutputFor(const QString &address, const QByteArray &standardOutput);
    // Runs started from now on (for this address, or for any when empty) wait before printing
    // until released (30 s at most).
    void hold(const QString &address = {});
    void release(const QString &address = {});

    // The argument lists of the runs started so far (in no particular order).
    QList<QStringList> runs() const;
    // How many runs were started with this address as their last argument.
    int runsFor(const QString &address) const;
    // How many runs have ended.
    int finishedRuns() const;

private:
    QString file(const QString &name) const;
    QString holdFile(const QString &address) const;

    QTemporaryDir _dir;
    QString _systemPing;
};

// Linux replies, as `ping -c 5 127.0.0.1` prints them.
QByteArray linuxReplies();

} // namespace zemtal::test
