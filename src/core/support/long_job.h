#pragma once

// The shape of a long job: one at a time in the whole program, outliving the page that started
// it. Pages follow it through running() and progress() with their signals, and hear what it came
// to from the job's own finished(report), emitted once it no longer runs and just before
// runningChanged(false).

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace zemtal {

// What every long job tells, whatever its progress and report.
class LongJobSignals : public QObject {
    Q_OBJECT
public:
    bool running() const { return _running; }

signals:
    void runningChanged(bool running);
    void progressChanged();

protected:
    LongJobSignals() = default;
    void setRunning(bool running) { _running = running; }

private:
    bool _running = false;
};

// `Job` derives from it, declares the signal `finished(const Report &)`, and gives
// `const Report &keepReport(Report report)`: where the job keeps what it came to, before anyone
// hears of the end.
template <typename Job, typename Progress, typename Report> class LongJob : public LongJobSignals {
public:
    const Progress &progress() const { return _progress; }

protected:
    // The report of a job that an exception cut short, once its console line is written (the
    // exception is then the current one).
    using BrokeOff = std::function<Report()>;

    // Marks the job running, tells it, and only then runs `work`; ends the job with what it
    // came to, and gives that. The job must not be running. A caller that drops the task leaves
    // the job to run on by itself.
    QCoro::Task<Report> perform(std::function<QCoro::Task<Report>()> work, BrokeOff brokeOff) {
        setRunning(true);
        _progress = {};
        emit runningChanged(true);
        Report report;
        try {
            report = co_await work();
        } catch (...) {
            report = brokeOff();
        }
        Job &job = static_cast<Job &>(*this);
        // A copy: a listener may start the job anew, which may reset what it keeps.
        const Report kept = job.keepReport(std::move(report));
        _progress = {};
        setRunning(false);
        emit job.finished(kept);
        emit runningChanged(false);
        co_return kept;
    }

    // `tell` false keeps the progress without telling it (a job that would tell too often).
    void setProgress(Progress progress, bool tell = true) {
        _progress = std::move(progress);
        if (tell)
            emit progressChanged();
    }

private:
    Progress _progress;
};

} // namespace zemtal
