// Synchronisation runs over 3 terminals against the stand-in validator keeping its terminals in
// memory and answering at once: journals of 1,000 and 10,000 additions that every terminal
// takes, each also started with the synchronisation page's button while the page is shown, and
// 1,000 that Salida refuses (it is asked once, then left alone). Each run against two floors,
// the 2-second pause plus the same requests sent back to back with no journal work: through the
// panel's validator client, and through a plain client (the request written on a connection of
// its own, the whole answer read), which shows what the panel's HTTP client itself costs. Each
// floor is timed just before and just after the run, each time on a fresh stand-in as the run
// is, and their mean taken, so a machine whose load changes meanwhile tilts the ratio less. Runs
// in a temporary home, with the stand-in copied there under a name of its own, on a free
// loopback port.
//
//   bench_sync_run [registers ...]      (default: 1000 10000)
#include "bench_home.h"
#include "bench_stand_in.h"
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "core/validator/http.h"
#include "core/validator/validator_client.h"
#include "gui/sync/sync_devices_screen.h"
#include "gui/sync/sync_wording.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace zemtal;

namespace {

constexpr double pauseMs = 2000;
const QList<Device> terminals = {
    {1, "127.0.0.11", "Entrada"}, {2, "127.0.0.12", "Salida"}, {3, "127.0.0.13", "Piscina"}};

struct Scenario {
    int registers;
    std::optional<std::int64_t> refusing; // the terminal that refuses every change
    bool onPage = false; // started with the button of the synchronisation page, shown meanwhile
};

QString customerId(int index) {
    return QString::number(200000 + index);
}

QString customerName(int index) {
    return QStringLiteral("Cliente de Prueba %1").arg(index);
}

void writeJournal(const QString &path, int registers) {
    auto array = nlohmann::ordered_json::array();
    for (int index = 0; index < registers; ++index)
        array.push_back(
            SyncRegister{SyncAction::Add, {}, customerId(index), customerName(index)}.toJson());
    bench::writeFile(path, QByteArray::fromStdString(array.dump()));
}

quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        qFatal("no free loopback port");
    return probe.serverPort();
}

// The stand-in validator, started afresh in the home's work directory: its terminals empty.
bench::StandIn freshStandIn(const bench::ThreeTerminalHome &home, quint16 port,
                            std::optional<std::int64_t> refusing) {
    QStringList arguments{QStringLiteral("--terminals-in-memory"), QStringLiteral("--port"),
                          QString::number(port)};
    if (refusing)
        arguments << QStringLiteral("--failing-terminal") << QString::number(*refusing);
    return bench::StandIn(home, QStringLiteral(VALIDATOR_SIM_PATH), arguments);
}

// From the start to the end of the run; the journal then holds only what the refusing
// terminal lacks.
QCoro::Task<double> timeRun(QString journalPath, Scenario scenario) {
    writeJournal(journalPath, scenario.registers);
    std::unique_ptr<SyncDevicesScreen> page;
    if (scenario.onPage) {
        page = std::make_unique<SyncDevicesScreen>();
        page->resize(1000, 815);
        page->show();
        for (int wait = 0; wait < 3000 && page->state().loading; ++wait)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    QElapsedTimer timer;
    timer.start();
    auto &run = SyncRun::instance();
    if (page)
        page->syncAllDevices();
    else if (!run.start())
        qFatal("a run was already going on");
    if (!run.running())
        qFatal("the run did not start");
    co_await qCoro(&run, &SyncRun::runningChanged);
    const double ms = timer.nsecsElapsed() / 1e6;
    const QString undone = describeSyncRunUndone(run.lastReport());
    const bool expectedOutcome = scenario.refusing ? undone.count(QLatin1Char('\n')) == 0 &&
                                                         undone.contains(QLatin1String("Salida"))
                                                   : undone.isEmpty();
    if (!expectedOutcome)
        qFatal("the run ended unexpectedly: %s", qPrintable(undone));
    const auto left = co_await getSyncRegisters();
    if (left.size() != (scenario.refusing ? scenario.registers : 0))
        qFatal("the run left %d registers", static_cast<int>(left.size()));
    co_return ms;
}

// The run's requests in its order, back to back (the refusing terminal is asked for the
// first change only), plus the pause.
QCoro::Task<double> timeFloor(Scenario scenario) {
    QElapsedTimer timer;
    timer.start();
    for (int index = 0; index < scenario.registers; ++index) {
        for (const Device &terminal : terminals) {
            const bool refuses = terminal.id == scenario.refusing;
            if (refuses && index > 0)
                continue;
            // The panel's own request, on a connection of its own.
            QByteArray body = QByteArray::fromStdString(
                User{customerId(index), customerName(index)}.toJson().dump());
            const HttpResponse response =
                co_await ValidatorClient::addToTerminal(terminal.id, std::move(body));
            if (response.isSuccess() == refuses)
                qFatal("the stand-in answered %s", qPrintable(response.describe()));
        }
    }
    co_return pauseMs + timer.nsecsElapsed() / 1e6;
}

// Whether `answer` holds a whole answer: its head and the body its Content-Length announces.
bool isWholeAnswer(const QByteArray &answer) {
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QByteArray head = answer.left(headEnd).toLower();
    const qsizetype length = head.indexOf("content-length:");
    if (length < 0)
        return true;
    const qsizetype lineEnd = head.indexOf('\r', length);
    const qsizetype bodyLength =
        head.mid(length + 15, lineEnd < 0 ? -1 : lineEnd - length - 15).trimmed().toLongLong();
    return answer.size() - headEnd - 4 >= bodyLength;
}

// One request written on a connection of its own, the whole answer read; its status.
int plainRequest(quint16 port, const QByteArray &path, const QByteArray &body) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(30000))
        qFatal("the plain client could not connect");
    socket.write("POST " + path + " HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) +
                 "\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray answer;
    while (!isWholeAnswer(answer) && socket.waitForReadyRead(30000))
        answer += socket.readAll();
    const QList<QByteArray> statusLine = answer.left(answer.indexOf('\r')).split(' ');
    return statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
}

// The same requests as timeFloor, through the plain client.
double timePlainFloor(quint16 port, Scenario scenario) {
    QElapsedTimer timer;
    timer.start();
    for (int index = 0; index < scenario.registers; ++index) {
        for (const Device &terminal : terminals) {
            const bool refuses = terminal.id == scenario.refusing;
            if (refuses && index > 0)
                continue;
            const QByteArray body = QByteArray::fromStdString(
                User{customerId(index), customerName(index)}.toJson().dump());
            const int status = plainRequest(
                port, "/hikvision/devices/" + QByteArray::number(terminal.id) + "/customer", body);
            if ((status >= 200 && status < 300) == refuses)
                qFatal("the stand-in answered %d to the plain client", status);
        }
    }
    return pauseMs + timer.nsecsElapsed() / 1e6;
}

void measure(const bench::ThreeTerminalHome &home, const QString &journalPath, quint16 port,
             Scenario scenario) {
    const auto floorOnFreshStandIn = [&] {
        const bench::StandIn standIn = freshStandIn(home, port, scenario.refusing);
        return QCoro::waitFor(timeFloor(scenario));
    };
    const auto plainFloorOnFreshStandIn = [&] {
        const bench::StandIn standIn = freshStandIn(home, port, scenario.refusing);
        return timePlainFloor(port, scenario);
    };
    const double floorBefore = floorOnFreshStandIn();
    const double plainBefore = plainFloorOnFreshStandIn();
    double run = 0;
    {
        const bench::StandIn standIn = freshStandIn(home, port, scenario.refusing);
        run = QCoro::waitFor(timeRun(journalPath, scenario));
    }
    const double plainAfter = plainFloorOnFreshStandIn();
    const double floorAfter = floorOnFreshStandIn();
    const double floor = (floorBefore + floorAfter) / 2;
    const double plainFloor = (plainBefore + plainAfter) / 2;
    std::printf("%d registers x %d terminals, %s%s\n", scenario.registers,
                static_cast<int>(terminals.size()),
                scenario.refusing ? "Salida refuses every change"
                                  : "every terminal takes every change",
                scenario.onPage ? ", started on the synchronisation page, shown meanwhile" : "");
    std::printf("  run   %9.0f ms\n", run);
    std::printf("  floor %9.0f ms (pause 2000 + requests; %.0f before the run, %.0f after)\n",
                floor, floorBefore, floorAfter);
    std::printf("  plain floor %9.0f ms (pause 2000 + the same requests by a plain client; %.0f "
                "before the run, %.0f after)\n",
                plainFloor, plainBefore, plainAfter);
    std::printf("  run / floor: %.2f (goal: at most 1.20); run / plain floor: %.2f; floor / plain "
                "floor: %.2f\n",
                run / floor, run / plainFloor, floor / plainFloor);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv); // for the page
    QList<int> sizes;
    for (int argument = 1; argument < argc; ++argument)
        sizes.append(std::max(1, std::atoi(argv[argument])));
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    const bench::ThreeTerminalHome home;
    const QString journalPath = home.workPath(QStringLiteral("hikvision/sync.json"));
    const quint16 port = freeLoopbackPort();
    validatorBaseUrl() = QStringLiteral("http://localhost:%1").arg(port);
    for (const int registers : std::as_const(sizes)) {
        measure(home, journalPath, port, {registers, {}});
        measure(home, journalPath, port, {registers, {}, true});
    }
    measure(home, journalPath, port, {sizes.first(), 2});
    return 0;
}
