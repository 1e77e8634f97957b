// The home page with 60 terminals and 40 door controllers, each checked every 10 s by a
// stand-in ping that answers after 3 s: how long the event loop stalls at worst, and whether
// resident memory stays flat while the checks go on.
//
//   bench_home_devices [seconds]     default 60; 600 for the memory run
//
// A bare window's idle loop is measured first (5 s), to tell the machine's own noise.

#include "gui/common/device_tile.h"
#include "gui/shell/my_app.h"
#include "process_figures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int terminals = 60;
constexpr int doors = 40;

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

// Gaps in 50-microsecond buckets up to one second, and the longest exactly: a fixed amount of
// memory however long the run, so the meter itself does not grow the figures it reports.
class GapHistogram {
public:
    void add(qint64 gapUs) {
        ++_buckets[std::clamp<qint64>(gapUs / bucketUs, 0, bucketCount - 1)];
        ++_count;
        _longestUs = std::max(_longestUs, gapUs);
    }
    double percentileMs(double p) const {
        const auto rank = qint64(p * double(_count));
        qint64 seen = 0;
        for (qint64 bucket = 0; bucket < bucketCount; ++bucket) {
            seen += _buckets[bucket];
            if (seen > rank)
                return double((bucket + 1) * bucketUs) / 1000;
        }
        return longestMs();
    }
    double longestMs() const { return double(_longestUs) / 1000; }

private:
    static constexpr qint64 bucketUs = 50;
    static constexpr qint64 bucketCount = 20'000;
    std::vector<qint64> _buckets = std::vector<qint64>(bucketCount);
    qint64 _count = 0, _longestUs = 0;
};

// Measures the gaps between the ticks of a 1 ms timer: any time the event loop spends
// elsewhere shows as a longer gap. Beside the wall-clock gap, the CPU time the UI thread
// itself spent in it: what our code costs, without the time spent waiting for a processor
// on a busy machine.
class GapMeter {
public:
    GapMeter() {
        _tick.setTimerType(Qt::PreciseTimer);
        _tick.setInterval(1);
        QObject::connect(&_tick, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed() / 1000;
            const qint64 cpu = qint64(zemtal::bench::threadCpuMs() * 1000);
            _wall.add(now - _last);
            _cpu.add(cpu - _lastCpu);
            if (now >= _settleUs) {
                _wallSettled.add(now - _last);
                _cpuSettled.add(cpu - _lastCpu);
            }
            _last = now;
            _lastCpu = cpu;
        });
    }
    // Gaps before `settle` count only in the figures of the whole run.
    void start(std::chrono::milliseconds settle) {
        _settleUs = settle.count() * 1000;
        _lastCpu = qint64(zemtal::bench::threadCpuMs() * 1000);
        _clock.start();
        _tick.start();
    }
    void stop() { _tick.stop(); }

    const GapHistogram &wall() const { return _wall; }
    const GapHistogram &cpu() const { return _cpu; }
    const GapHistogram &wallSettled() const { return _wallSettled; }
    const GapHistogram &cpuSettled() const { return _cpuSettled; }

private:
    QTimer _tick;
    QElapsedTimer _clock;
    qint64 _last = 0, _lastCpu = 0, _settleUs = 0;
    GapHistogram _wall, _cpu, _wallSettled, _cpuSettled;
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
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { rssPerMinute.append(zemtal::bench::residentMb()); });
    auto window = std::make_unique<zemtal::MyApp>();
    window->resize(1000, 815);
    const int tiles = int(window->findChildren<zemtal::DeviceTile *>().size());
    page.start(seconds(3)); // the first frame and the first checks come within it
    sampler.start();
    window->show(); // every tile checks its device at once
    QTimer::singleShot(10'000, [&] { rssAfterWarmUp = zemtal::bench::residentMb(); });
    runFor(seconds(durationS));
    page.stop();
    const double rssAtEnd = zemtal::bench::residentMb();
    window.reset();
    runFor(seconds(4)); // the pings still running end before their folder goes

    QFile runs(tools.filePath(QStringLiteral("runs")));
    const qint64 pings = runs.open(QIODevice::ReadOnly) ? runs.readAll().count('\n') : -1;
    std::printf("home page, %d tiles, stand-in ping answering after 3 s, %d s\n", tiles, durationS);
    std::printf("%-44s %10lld\n", "pings started", static_cast<long long>(pings));
    std::printf("%-44s %10s %10s %10s\n", "event-loop gaps (ms)", "longest", "99.9th", "99th");
    const auto row = [](const char *name, const GapHistogram &gaps) {
        std::printf("%-44s %10.2f %10.2f %10.2f\n", name, gaps.longestMs(),
                    gaps.percentileMs(0.999), gaps.percentileMs(0.99));
    };
    row("  wall clock, whole run", page.wall());
    row("  wall clock, after the first 3 s", page.wallSettled());
    row("  UI-thread CPU, whole run", page.cpu());
    row("  UI-thread CPU, after the first 3 s", page.cpuSettled());
    row("  bare window idle, wall clock (5 s)", idle.wall());
    std::printf("%-44s %10.1f\n", "resident memory after 10 s (MB)", rssAfterWarmUp);
    for (qsizetype i = 0; i < rssPerMinute.size(); ++i)
        std::printf("resident memory at minute %-18lld %10.1f\n", static_cast<long long>(i + 1),
                    rssPerMinute[i]);
    std::printf("%-44s %10.1f  (%+.1f since 10 s)\n", "resident memory at end (MB)", rssAtEnd,
                rssAtEnd - rssAfterWarmUp);
    std::printf("load average at end: %s\n", loadAverage().constData());
    return 0;
}
