// Changes reaching 3 terminals with no click, against the stand-in validator: customers deleted
// one after another through the panel's own road (written down, asked for, journalled) while the
// panel synchronises by itself with its own timings. For each deletion, from the validator's
// answer to the journal's record of the last terminal's receipt, and to the last terminal's
// taking it (both times on this machine's clock: the stand-in logs when each request came);
// median and worst, against targets of 3 s and 10 s. Once back to back, and once a second apart,
// as a desk deletes them. Runs in a temporary home, with the stand-in copied there under a name
// of its own, on a free loopback port, started afresh for each spacing.
//
//   bench_auto_delivery [deletions [spacing-ms ...]]      (default: 50 0 1000)
#include "bench_home.h"
#include "bench_stand_in.h"
#include "core/customers/customer_changes.h"
#include "core/journal/auto_delivery.h"
#include "core/journal/journal_events.h"
#include "core/journal/sync_run.h"
#include "core/validator/http.h"
#include "core/validator/validator_life.h"
#include "core/validator/validator_owner.h"
#include "percentile.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zemtal;

namespace {

constexpr double medianTargetMs = 3000;
constexpr double worstTargetMs = 10000;
const QList<std::int64_t> terminalIds{1, 2, 3};
// Where the stand-in's generated customers begin.
constexpr int firstCustomer = 100001; // the stand-in's first generated customer

QString customerId(int index) {
    return QString::number(firstCustomer + index);
}

quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        qFatal("no free loopback port");
    return probe.serverPort();
}

// When the journal, as the panel stores it, first shows each journalled deletion received by
// every terminal: signed by all three, or gone.
class ReceiptWatch : public QObject {
public:
    explicit ReceiptWatch(QString journalPath)
        : _journalPath(std::move(journalPath)) {
        connect(&JournalEvents::instance(), &JournalEvents::changeJournalled, this,
                [this](const SyncRegister &change) { _journalled.insert(change.userId); });
        connect(&JournalEvents::instance(), &JournalEvents::journalStored, this,
                &ReceiptWatch::look);
    }

    const QHash<QString, qint64> &receivedAtMs() const { return _receivedAtMs; }

private:
    void look() {
        QFile file(_journalPath);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the journal");
        const QByteArray text = file.readAll();
        QSet<QString> lacking;
        for (const auto &entry : nlohmann::json::parse(text.begin(), text.end())) {
            const auto signers = entry.at("syncedDevices").get<std::vector<std::int64_t>>();
            if (!std::all_of(terminalIds.cbegin(), terminalIds.cend(), [&signers](std::int64_t id) {
                    return std::find(signers.cbegin(), signers.cend(), id) != signers.cend();
                }))
                lacking.insert(QString::fromStdString(entry.at("userId").get<std::string>()));
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const QString &id : std::as_const(_journalled)) {
            if (!lacking.contains(id) && !_receivedAtMs.contains(id))
                _receivedAtMs.insert(id, now);
        }
    }

    QString _journalPath;
    QSet<QString> _journalled;
    QHash<QString, qint64> _receivedAtMs;
};

// When the stand-in received each request "METHOD path" it answered with a success.
QCoro::Task<QHash<QString, qint64>> answeredRequests() {
    QNetworkAccessManager client;
    const HttpResponse response = co_await awaitResponse(
        client.get(QNetworkRequest(validatorUrl(QStringLiteral("/sim/requests")))),
        std::chrono::seconds(30));
    if (!response.isSuccess())
        qFatal("the stand-in's log: %s", qPrintable(response.describe()));
    QHash<QString, qint64> received;
    for (const auto &entry : nlohmann::json::parse(response.body.begin(), response.body.end())) {
        const int status = entry.at("status").get<int>();
        if (status >= 200 && status < 300)
            received.insert(QString::fromStdString(entry.at("method").get<std::string>() + ' ' +
                                                   entry.at("path").get<std::string>()),
                            entry.at("receivedAtMs").get<qint64>());
    }
    co_return received;
}

struct Figures {
    QList<double> toJournal;   // the answer to the journal's last receipt
    QList<double> toTerminals; // the answer to the last terminal's taking it
    int runs = 0;
};

QCoro::Task<Figures> deleteAll(int deletions, int spacingMs, QString journalPath) {
    ReceiptWatch watch(journalPath);
    Figures figures;
    const auto counting =
        QObject::connect(&SyncRun::instance(), &SyncRun::runningChanged,
                         [&figures](bool running) { figures.runs += running ? 1 : 0; });
    for (int index = 0; index < deletions; ++index) {
        if (index > 0 && spacingMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(spacingMs));
        // Named first: GCC 12 destroys a braced argument of a co_await twice.
        const User customer{customerId(index), QStringLiteral("Cliente %1").arg(index)};
        const CustomerChange change = co_await deleteCustomer(customer);
        if (change.result != CustomerChange::Result::Done)
            qFatal("deletion %d: %s", index, qPrintable(change.reason));
    }
    QElapsedTimer waiting;
    waiting.start();
    while ((watch.receivedAtMs().size() < deletions || SyncRun::instance().running()) &&
           waiting.elapsed() < 120000)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    QObject::disconnect(counting);
    if (watch.receivedAtMs().size() < deletions)
        qFatal("only %d deletions reached every terminal", int(watch.receivedAtMs().size()));

    const QHash<QString, qint64> received = co_await answeredRequests();
    for (int index = 0; index < deletions; ++index) {
        const QString id = customerId(index);
        const qint64 answered =
            received.value(QStringLiteral("DELETE /hikvision/customer/") + id, -1);
        qint64 lastTerminal = -1;
        for (const std::int64_t terminal : terminalIds)
            lastTerminal = std::max(
                lastTerminal,
                received.value(
                    QStringLiteral("DELETE /hikvision/devices/%1/customer/").arg(terminal) + id,
                    -1));
        if (answered < 0 || lastTerminal < 0)
            qFatal("the stand-in did not log deletion %d everywhere", index);
        figures.toJournal.append(double(watch.receivedAtMs().value(id) - answered));
        figures.toTerminals.append(double(lastTerminal - answered));
    }
    co_return figures;
}

void report(const char *what, const QList<double> &latencies) {
    const double median = bench::median(latencies);
    const double worst = bench::percentile(latencies, 1);
    std::printf("  %s: median %6.0f ms, worst %6.0f ms (targets %.0f / %.0f: %.2f / %.2f)\n", what,
                median, worst, medianTargetMs, worstTargetMs, median / medianTargetMs,
                worst / worstTargetMs);
}

void measure(const bench::ThreeTerminalHome &home, quint16 port, int deletions, int spacingMs) {
    const QString journalPath = home.workPath(QStringLiteral("hikvision/sync.json"));
    QFile::remove(journalPath);
    const bench::StandIn standIn(home, QStringLiteral(VALIDATOR_SIM_PATH),
                                 {QStringLiteral("--port"), QString::number(port),
                                  QStringLiteral("--generate-customers"),
                                  QString::number(deletions)});
    // The stand-in runs from beside the work directory, not from it: still this panel's own.
    ownedValidatorStandIns() = {home.filePath(QStringLiteral("bench-validator-sim"))};
    ValidatorLife::instance().enter(ValidatorState::Running);
    const auto delivery = std::make_unique<AutoDelivery>();
    delivery->start();
    const Figures figures = QCoro::waitFor(deleteAll(deletions, spacingMs, journalPath));
    ValidatorLife::instance().enter(ValidatorState::Stopped);
    std::printf(
        "%d deletions x %d terminals, %s, %d automatic runs\n", deletions, int(terminalIds.size()),
        spacingMs > 0 ? qPrintable(QStringLiteral("%1 ms apart").arg(spacingMs)) : "back to back",
        figures.runs);
    report("answer -> journal's last receipt", figures.toJournal);
    report("answer -> last terminal took it ", figures.toTerminals);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const int deletions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    QList<int> spacings;
    for (int argument = 2; argument < argc; ++argument)
        spacings.append(std::max(0, std::atoi(argv[argument])));
    if (spacings.isEmpty())
        spacings = {0, 1000};
    const bench::ThreeTerminalHome home;
    const quint16 port = freeLoopbackPort();
    validatorBaseUrl() = QStringLiteral("http://localhost:%1").arg(port);
    for (const int spacingMs : std::as_const(spacings))
        measure(home, port, deletions, spacingMs);
    return 0;
}
