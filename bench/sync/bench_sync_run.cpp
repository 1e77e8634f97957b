// A synchronisation run of 1,000 registers over 3 terminals against the stand-in validator
// answering at once, against its floor: the 2-second pause, plus the same 3,000 requests
// sent one after another on one kept-alive connection, plus the same 4,000 journal
// operations (3,000 signatures, 1,000 removals) done alone. Runs in a temporary home, with
// the stand-in copied there under a name of its own; it needs port 5001 free.
//
//   bench_sync_run
#include "bench_home.h"
#include "screens/sync_run.h"
#include "services/sync_service.h"
#include "utils/http.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <cstdio>

using namespace zemtal;

namespace {

constexpr int registerCount = 1000;
const QList<Device> terminals = {
    {1, "127.0.0.11", "Entrada"}, {2, "127.0.0.12", "Salida"}, {3, "127.0.0.13", "Piscina"}};

QByteArray journal() {
    auto array = nlohmann::ordered_json::array();
    for (int index = 0; index < registerCount; ++index)
        array.push_back(SyncRegister{"Add",
                                     {},
                                     QString::number(200000 + index),
                                     QStringLiteral("Cliente de Prueba %1").arg(index)}
                            .toJson());
    return QByteArray::fromStdString(array.dump());
}

QCoro::Task<double> timeRun(QString journalPath) {
    bench::writeFile(journalPath, journal());
    const auto registers = co_await getSyncRegisters();
    QElapsedTimer timer;
    timer.start();
    auto &run = SyncRun::instance();
    if (!run.start(registers, nullptr))
        qFatal("a run was already going on");
    co_await qCoro(&run, &SyncRun::runningChanged);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!run.failure().isEmpty())
        qFatal("the run failed: %s", qPrintable(run.failure()));
    co_return ms;
}

QCoro::Task<double> timeRequests() {
    QNetworkAccessManager client;
    QElapsedTimer timer;
    timer.start();
    for (int index = 0; index < registerCount; ++index) {
        for (const Device &terminal : terminals) {
            QNetworkRequest request(
                validatorUrl(QStringLiteral("/hikvision/devices/%1/customer").arg(terminal.id)));
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/json"));
            const QByteArray body = QStringLiteral(R"({"id":"%1","name":"Cliente de Prueba %2"})")
                                        .arg(200000 + index)
                                        .arg(index)
                                        .toUtf8();
            const auto response = co_await awaitResponse(client.post(request, body));
            if (!response.isSuccess())
                qFatal("the stand-in answered %s", qPrintable(response.describe()));
        }
    }
    co_return timer.nsecsElapsed() / 1e6;
}

QCoro::Task<double> timeJournalOperations(QString journalPath) {
    bench::writeFile(journalPath, journal());
    QElapsedTimer timer;
    timer.start();
    for (int index = 0; index < registerCount; ++index) {
        for (const Device &terminal : terminals)
            co_await signNextSyncRegister(terminal);
        if (!co_await deleteNextSyncRegister())
            qFatal("a register signed by every terminal was not removed");
    }
    co_return timer.nsecsElapsed() / 1e6;
}

QCoro::Task<int> measure(QString journalPath) {
    const double run = co_await timeRun(journalPath);
    const double requests = co_await timeRequests();
    const double operations = co_await timeJournalOperations(journalPath);
    const double floor = 2000 + requests + operations;
    std::printf("run of %d registers x %zu terminals: %8.0f ms\n", registerCount,
                static_cast<size_t>(terminals.size()), run);
    std::printf("floor: pause 2000 + requests %.0f + journal operations %.0f = %.0f ms\n", requests,
                operations, floor);
    std::printf("run / floor: %.2f (goal: at most 1.30)\n", run / floor);
    co_return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const bench::ThreeTerminalHome home;

    // A name of its own, so nothing that ends the validator by its name ends this one.
    const QString standIn = home.filePath(QStringLiteral("bench-validator-sim"));
    if (!QFile::copy(QStringLiteral(VALIDATOR_SIM_PATH), standIn))
        qFatal("cannot copy the stand-in validator");
    QProcess validator;
    validator.setWorkingDirectory(home.workPath({}));
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.setStandardOutputFile(home.filePath(QStringLiteral("validator.log")));
    validator.start(standIn, {});
    const QDeadlineTimer deadline(30000);
    QFile log(home.filePath(QStringLiteral("validator.log")));
    while (!deadline.hasExpired() && validator.state() != QProcess::NotRunning &&
           !(log.open(QIODevice::ReadOnly) && log.readAll().contains("Stand-in validator on"))) {
        log.close();
        validator.waitForFinished(20); // also notices a stand-in that ended
    }
    if (validator.state() != QProcess::Running)
        qFatal("the stand-in validator did not start (is port 5001 taken?): %s",
               log.open(QIODevice::ReadOnly) ? log.readAll().constData() : "");

    const int status =
        QCoro::waitFor(measure(home.workPath(QStringLiteral("hikvision/sync.json"))));
    validator.kill();
    validator.waitForFinished();
    return status;
}
