// The home page with 60 terminals and 40 door controllers, each checked every 10 s by a
// stand-in ping that answers after 3 s: how long the event loop stalls at worst, and whether
// resident memory stays flat while the checks go on.
//
//   bench_home_devices [seconds]     default 60; 600 for the memory run
//
// A bare window's idle loop is measured first (5 s), to tell the machine's own noise.

#include "screens/my_app.h"
#include "widgets/device_tile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int terminals = 60;
constexpr int doors = 40;

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

qint64 threadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

QByteArray loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

void write(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray configuration() {
    QByteArrayList terminalList, doorList;
    for (int i = 0; i < terminals; ++i)
        terminalList.append(
            QStringLiteral(R"({"id": %1, "ip": "127.0.1.%1", "name": "Terminal %1"})")
                .arg(i + 1)
                .toUtf8());
    for (int i = 0; i < doors; ++i)
        doorList.append(QStringLiteral(R"({"id": %1, "ip": "127.0.2.%1", "name": "Puerta %1"})")
                            .arg(i + 1)
                            .toUtf8());
    return "{\"hikvisionDevices\": [" + terminalList.join(',') + "], \"doors\": [" +
           doorList.join(',') + "]}";
}

// A ping that counts its runs, waits 3 s and answers like Linux ping does.
const QByteArray slowPing = R"(#!/bin/sh
echo >> "$(dirname "$0")/runs"
sleep 3
echo "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.05 ms"
)";

// Measures the gaps between the ticks of a 1 ms timer: any time the event loop spends
// elsewhere shows as a longer gap.
class GapMeter {
public:
    GapMeter() {
        _tick.setTimerType(Qt::PreciseTimer);
        _tick.setInterval(1);
        QObject::connect(&_tick, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed() / 1000;
            const qint64 cpu = threadCpuUs();
            const qint64 gap = now - _last;
            _gaps.append(gap);
            _cpuGaps.append(cpu - _lastCpu);
            if (now >= _settleUs) {
                _longestSettled = std::max(_longestSettled, gap);
                _longestSettledCpu = std::max(_longestSettledCpu, cpu - _lastCpu);
            }
            _last = now;
            _lastCpu = cpu;
        });
    }
    // Gaps before `settle` count for the percentiles and the longest overall only.
    void start(std::chrono::milliseconds settle) {
        _settleUs = settle.count() * 1000;
        _lastCpu = threadCpuUs();
        _clock.start();
        _tick.start();
    }
    void stop() { _tick.stop(); }

    double percentileMs(double p) { return percentile(_gaps, p); }
    double longestMs() { return percentileMs(1.0); }
    // The same over the CPU time the UI thread itself spent between ticks: what our code
    // costs, without the time spent waiting for a processor on a busy machine.
    double cpuPercentileMs(double p) { return percentile(_cpuGaps, p); }
    double longestSettledMs() const { return double(_longestSettled) / 1000; }
    double longestSettledCpuMs() const { return double(_longestSettledCpu) / 1000; }

private:
    QTimer _tick;
    QElapsedTimer _clock;
    static double percentile(QList<qint64> &values, double p) {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? 0.0
                                : double(values[qsizetype(p * double(values.size() - 1))]) / 1000;
    }

    qint64 _last = 0, _lastCpu = 0, _settleUs = 0, _longestSettled = 0, _longestSettledCpu = 0;
    QList<qint64> _gaps, _cpuGaps; // microseconds
};

void runFor(std::chrono::milliseconds duration) {
    QTimer::singleShot(duration, qApp, &QApplication::quit);
    QApplication::exec();
}

} // namespace

int main(int argc, char *argv[]) {
    const int durationS = argc > 1 ? std::max(12, std::atoi(argv[1])) : 60;
    using std::chrono::milliseconds;
    using std::chrono::seconds;

    QTemporaryDir home, tools;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("USERPROFILE", home.path().toLocal8Bit());
    write(home.filePath(QStringLiteral("Documents/ZemtalAccessControl/config.json")),
          configuration());
    const QString ping = tools.filePath(QStringLiteral("ping"));
    write(ping, slowPing);
    QFile::setPermissions(ping, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", tools.path().toLocal8Bit() + ':' + qgetenv("PATH"));

    QApplication application(argc, argv);

    // What this machine's event loop does with nothing to do: the noise under the figures.
    GapMeter idle;
    QWidget bare;
    bare.resize(1000, 815);
    bare.show();
    idle.start(milliseconds(0));
    runFor(seconds(5));
    idle.stop();
    bare.hide();

    GapMeter page;
    QList<double> rssPerMinute;
    double rssAfterWarmUp = 0;
    QTimer sampler;
    sampler.setInterval(60'000);
    QObject::connect(&sampler, &QTimer::timeout, [&] { rssPerMinute.append(residentMb()); });
    auto window = std::make_unique<zemtal::MyApp>();
    window->resize(1000, 815);
    const int tiles = int(window->findChildren<zemtal::DeviceTile *>().size());
    page.start(seconds(3)); // the first frame and the first checks come within it
    sampler.start();
    window->show(); // every tile checks its device at once
    QTimer::singleShot(10'000, [&] { rssAfterWarmUp = residentMb(); });
    runFor(seconds(durationS));
    page.stop();
    const double rssAtEnd = residentMb();
    window.reset();
    runFor(seconds(4)); // the pings still running end before their folder goes

    QFile runs(tools.filePath(QStringLiteral("runs")));
    const qint64 pings = runs.open(QIODevice::ReadOnly) ? runs.readAll().count('\n') : -1;
    std::printf("home page, %d tiles, stand-in ping answering after 3 s, %d s\n", tiles, durationS);
    std::printf("%-44s %10lld\n", "pings started", static_cast<long long>(pings));
    std::printf("%-44s %10.1f\n", "longest event-loop gap (ms)", page.longestMs());
    std::printf("%-44s %10.1f\n", "longest gap after the first 3 s (ms)", page.longestSettledMs());
    std::printf("%-44s %10.2f\n", "99th percentile gap (ms)", page.percentileMs(0.99));
    std::printf("%-44s %10.2f\n", "99.9th percentile gap (ms)", page.percentileMs(0.999));
    std::printf("%-44s %10.2f\n", "UI-thread CPU between ticks: longest (ms)",
                page.cpuPercentileMs(1.0));
    std::printf("%-44s %10.2f\n", "UI-thread CPU, after the first 3 s: longest",
                page.longestSettledCpuMs());
    std::printf("%-44s %10.2f\n", "UI-thread CPU between ticks: 99.9th pct (ms)",
                page.cpuPercentileMs(0.999));
    std::printf("%-44s %10.2f\n", "idle loop, bare window: longest gap (ms)", idle.longestMs());
    std::printf("%-44s %10.2f\n", "idle loop, bare window: 99th percentile (ms)",
                idle.percentileMs(0.99));
    std::printf("%-44s %10.1f\n", "resident memory after 10 s (MB)", rssAfterWarmUp);
    for (qsizetype i = 0; i < rssPerMinute.size(); ++i)
        std::printf("resident memory at minute %-18lld %10.1f\n", static_cast<long long>(i + 1),
                    rssPerMinute[i]);
    std::printf("%-44s %10.1f  (%+.1f since 10 s)\n", "resident memory at end (MB)", rssAtEnd,
                rssAtEnd - rssAfterWarmUp);
    std::printf("load average at end: %s\n", loadAverage().constData());
    return 0;
}
