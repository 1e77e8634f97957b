// The home page with 60 terminals and 40 door controllers, each checked every 10 s by a
// stand-in ping that answers after 3 s: how long the event loop stalls at worst, and whether
// resident memory stays flat while the checks go on.
//
//   bench_home_devices [seconds]     default 60; 600 for the memory run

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

} // namespace

int main(int argc, char *argv[]) {
    const int seconds = argc > 1 ? std::max(12, std::atoi(argv[1])) : 60;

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
    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0, longestGapAt = 0;
    QList<qint64> gaps; // microseconds
    QList<double> rssPerMinute;
    double rssAfterWarmUp = 0;

    // A 1 ms tick: any time the loop spends elsewhere shows as a longer gap.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed() / 1000;
        const qint64 gap = now - lastTick;
        gaps.append(gap);
        if (gap > longestGap) {
            longestGap = gap;
            longestGapAt = now;
        }
        lastTick = now;
    });
    QTimer sampler;
    sampler.setInterval(60'000);
    QObject::connect(&sampler, &QTimer::timeout, [&] { rssPerMinute.append(residentMb()); });

    zemtal::MyApp window;
    window.resize(1000, 815);
    clock.start();
    tick.start();
    sampler.start();
    window.show(); // every tile checks its device at once
    const int tiles = int(window.findChildren<zemtal::DeviceTile *>().size());
    QTimer::singleShot(10'000, [&] { rssAfterWarmUp = residentMb(); });
    QTimer::singleShot(seconds * 1000, &application, &QApplication::quit);
    QApplication::exec();

    QFile runs(tools.filePath(QStringLiteral("runs")));
    const qint64 pings = runs.open(QIODevice::ReadOnly) ? runs.readAll().count('\n') : -1;
    std::sort(gaps.begin(), gaps.end());
    const auto percentile = [&](double p) {
        return gaps.isEmpty() ? 0.0 : gaps[qsizetype(p * double(gaps.size() - 1))] / 1000.0;
    };
    const double rssAtEnd = residentMb();
    std::printf("home page, %d tiles, stand-in ping answering after 3 s, %d s\n", tiles, seconds);
    std::printf("%-40s %10lld\n", "pings started", static_cast<long long>(pings));
    std::printf("%-40s %10.1f  (at %.1f s)\n", "longest event-loop gap (ms)", longestGap / 1000.0,
                longestGapAt / 1e6);
    std::printf("%-40s %10.2f\n", "99th percentile gap (ms)", percentile(0.99));
    std::printf("%-40s %10.2f\n", "median gap (ms)", percentile(0.5));
    std::printf("%-40s %10.1f\n", "resident memory after 10 s (MB)", rssAfterWarmUp);
    for (qsizetype i = 0; i < rssPerMinute.size(); ++i)
        std::printf("resident memory at minute %-14lld %10.1f\n", static_cast<long long>(i + 1),
                    rssPerMinute[i]);
    std::printf("%-40s %10.1f  (%+.1f since 10 s)\n", "resident memory at end (MB)", rssAtEnd,
                rssAtEnd - rssAfterWarmUp);
    return 0;
}
