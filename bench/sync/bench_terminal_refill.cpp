// A refill of one terminal with 10,000 customers against the stand-in validator answering at
// once and keeping its terminals' sets in memory, against its floor: the same 10,000 additions
// sent back to back to another empty terminal through the panel's validator client, with no
// reading of the list, no stored position and no progress. Runs in a temporary
// home, with the stand-in copied there under a name of its own, on a free port.
//
//   bench_terminal_refill
#include "bench_home.h"
#include "bench_stand_in.h"
#include "core/journal/terminal_refill.h"
#include "core/validator/http.h"
#include "core/validator/validator_client.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <cstdio>

using namespace zemtal;

namespace {

constexpr int customerCount = 10000;
const Device refilled{1, "127.0.0.11", "Entrada"};
const Device floorTerminal{2, "127.0.0.12", "Salida"};

QList<User> customers() {
    QList<User> people;
    for (int index = 0; index < customerCount; ++index)
        people.append(
            {QString::number(300000 + index), QStringLiteral("Cliente de Prueba %1").arg(index)});
    return people;
}

void writeCustomers(const bench::ThreeTerminalHome &home) {
    auto array = nlohmann::ordered_json::array();
    for (const User &person : customers())
        array.push_back(person.toJson());
    bench::writeFile(home.workPath(QStringLiteral("validator-sim/customers.json")),
                     QByteArray::fromStdString(array.dump()));
}

QCoro::Task<double> timeRefill() {
    auto &refill = TerminalRefill::instance();
    QElapsedTimer timer;
    timer.start();
    if (!refill.start(refilled))
        qFatal("a refill was already going on");
    const RefillReport report = co_await qCoro(&refill, &TerminalRefill::finished);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (report.outcome != RefillReport::Outcome::Completed || report.sent != customerCount)
        qFatal("the refill ended after %d of %d customers", report.sent, report.total);
    co_return ms;
}

QCoro::Task<double> timeRequests() {
    const QList<User> people = customers();
    QElapsedTimer timer;
    timer.start();
    for (const User &person : people) {
        QByteArray body = QByteArray::fromStdString(person.toJson().dump());
        const HttpResponse response =
            co_await ValidatorClient::addToTerminal(floorTerminal.id, std::move(body));
        if (!response.isSuccess())
            qFatal("the stand-in answered %s", qPrintable(response.describe()));
    }
    co_return timer.nsecsElapsed() / 1e6;
}

QCoro::Task<> measure() {
    const double floor = co_await timeRequests();
    const double refill = co_await timeRefill();
    std::printf("refill of %d customers: %8.0f ms\n", customerCount, refill);
    std::printf("floor (the same additions alone): %8.0f ms\n", floor);
    std::printf("refill / floor: %.2f (goal: at most 1.20)\n", refill / floor);
}

// A port nothing listens on now, so benchmarks of other checkouts can run meanwhile.
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port on 127.0.0.1");
    return probe.serverPort();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const bench::ThreeTerminalHome home;
    writeCustomers(home);
    const quint16 port = freePort();
    validatorBaseUrl() = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const bench::StandIn standIn(
        home, QStringLiteral(VALIDATOR_SIM_PATH),
        {QStringLiteral("--terminals-in-memory"), QStringLiteral("--port"), QString::number(port)});
    QCoro::waitFor(measure());
    return 0;
}
