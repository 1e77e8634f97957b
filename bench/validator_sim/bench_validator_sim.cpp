// The stand-in validator at scale: generating 50 000 customers with photos, starting with
// them, and serving their list.
//
//   bench_validator_sim [customers]   (default 50000)

#include "percentile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A port of its own, so that a validator on 5001 is left alone.
const QString port = QStringLiteral("5901");

QByteArray fetchList(qint64 &elapsedMs) {
    QNetworkAccessManager network;
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply =
        network.get(QNetworkRequest(QUrl("http://127.0.0.1:" + port + "/hikvision/customer")));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    elapsedMs = timer.elapsed();
    if (reply->error() != QNetworkReply::NoError)
        std::fprintf(stderr, "list request failed: %s\n", qPrintable(reply->errorString()));
    delete reply;
    return body;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int customers = argc > 1 ? QByteArray(argv[1]).toInt() : 50'000;
    QTemporaryDir work;

    QProcess generate;
    generate.setWorkingDirectory(work.path());
    QElapsedTimer timer;
    timer.start();
    generate.start(VALIDATOR_SIM_PATH,
                   {"--generate-customers", QString::number(customers), "--prepare-only"});
    if (!generate.waitForFinished(600'000) || generate.exitCode() != 0) {
        std::fprintf(stderr, "generation failed: %s\n", generate.readAll().constData());
        return 1;
    }
    std::printf("generate %d customers with photos: %lld ms\n", customers, timer.elapsed());

    QProcess serve;
    serve.setWorkingDirectory(work.path());
    timer.restart();
    serve.start(VALIDATOR_SIM_PATH, {"--port", port});
    QByteArray console;
    while (!console.contains("Stand-in validator on") && serve.waitForReadyRead(60'000))
        console += serve.readAll();
    if (!console.contains("Stand-in validator on")) {
        std::fprintf(stderr, "the stand-in did not start: %s\n", console.constData());
        return 1;
    }
    std::printf("start with them until listening: %lld ms\n", timer.elapsed());

    QList<double> times;
    qsizetype bytes = 0;
    for (int run = 0; run < 5; ++run) {
        qint64 elapsed = 0;
        bytes = fetchList(elapsed).size();
        times.append(double(elapsed));
    }
    std::printf("GET /hikvision/customer (%lld bytes): median %.0f ms of 5\n",
                static_cast<long long>(bytes), zemtal::bench::median(times));
    serve.kill();
    serve.waitForFinished();
    return 0;
}
