#include "big_gym.h"

#include "utils/directory_utils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace zemtal::bench {

namespace {

double statusField(const QByteArray &field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

BigGym::BigGym(int customers) {
    if (qEnvironmentVariableIsEmpty("ZEMTAL_BUILD_DIR"))
        qputenv("ZEMTAL_BUILD_DIR", ZEMTAL_BENCH_BUILD_DIR);
    QElapsedTimer seeding;
    seeding.start();
    QProcess seed;
    seed.setWorkingDirectory(getWorkDirectoryPath());
    seed.start(test::simulatedValidatorPath(),
               {QStringLiteral("--generate-customers"), QString::number(customers),
                QStringLiteral("--prepare-only")});
    if (!seed.waitForFinished(600'000) || seed.exitCode() != 0) {
        std::fprintf(stderr, "seeding failed: %s\n", seed.readAll().constData());
        return;
    }
    std::fprintf(stderr, "seeded %d customers with photos in %.1f s\n", customers,
                 seeding.elapsed() / 1000.0);
    // Other programs on this machine may hold the validator's port for a while.
    const QDeadlineTimer deadline(300'000);
    while (!deadline.hasExpired()) {
        _validator = std::make_unique<test::SimulatedValidator>();
        if (_validator->isReady())
            return;
        _validator.reset();
        QThread::sleep(2);
    }
}

bool waitUntil(const std::function<bool()> &condition, int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double residentMb() {
    return statusField("VmRSS:");
}
double peakResidentMb() {
    return statusField("VmHWM:");
}

} // namespace zemtal::bench
