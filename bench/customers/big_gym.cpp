#include "big_gym.h"

#include "core/support/directory_utils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace zemtal::bench {

BigGym::BigGym(int customers) {
    QElapsedTimer seeding;
    seeding.start();
    QProcess seed;
    seed.setProcessChannelMode(QProcess::MergedChannels);
    seed.setWorkingDirectory(getWorkDirectoryPath());
    seed.start(test::simulatedValidatorCopyPath(),
               {QStringLiteral("--generate-customers"), QString::number(customers),
                QStringLiteral("--prepare-only")});
    if (!seed.waitForFinished(600'000) || seed.exitCode() != 0) {
        std::fprintf(stderr, "seeding failed (%s, status %d): %s\n", qPrintable(seed.errorString()),
                     seed.exitCode(), seed.readAll().constData());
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
    // Sleeps in the event loop between looks: a busy wait would be counted as the UI's work.
    const QDeadlineTimer deadline(limitMs);
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    if (!condition()) {
        look.start();
        loop.exec();
    }
    return condition();
}

} // namespace zemtal::bench
