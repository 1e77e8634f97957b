#include "sim_options.h"

#include "customer_generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace zemtal::sim {

namespace {

[[noreturn]] void failUsage(const QString &message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::exit(2);
}

int readNumber(const QCommandLineParser &parser, const QString &name, int minimum, int maximum) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        failUsage(QStringLiteral("--%1 needs a whole number from %2 to %3")
                      .arg(name)
                      .arg(minimum)
                      .arg(maximum));
    return value;
}

QSet<std::int64_t> readTerminalIds(const QCommandLineParser &parser, const QString &name) {
    QSet<std::int64_t> ids;
    for (const QString &text : parser.values(name)) {
        bool ok = false;
        const qlonglong id = text.toLongLong(&ok);
        if (!ok)
            failUsage(QStringLiteral("--%1 needs a terminal id, not \"%2\"").arg(name, text));
        ids.insert(id);
    }
    return ids;
}

} // namespace

SimOptions parseOptions(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in validator service: serves the validator's HTTP interface on "
                       "127.0.0.1 with simulated terminals, from the work directory it is "
                       "started in."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                  QStringLiteral("N"), QStringLiteral("5001"));
    const QCommandLineOption latency(QStringLiteral("latency-ms"),
                                     QStringLiteral("Delay added before every answer."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption lateChanges(
        QStringLiteral("late-changes-ms"),
        QStringLiteral(
            "Creating and deleting a customer take effect at once and answer this late."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption listenDelay(
        QStringLiteral("listen-delay-ms"),
        QStringLiteral("Wait at start before opening the port, as a slow-starting validator."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption captureDelay(QStringLiteral("capture-delay-ms"),
                                          QStringLiteral("How long a face capture takes."),
                                          QStringLiteral("N"), QStringLiteral("1500"));
    const QCommandLineOption failingTerminal(
        QStringLiteral("failing-terminal"),
        QStringLiteral("Terminal whose per-terminal add and delete answer 500 (repeatable)."),
        QStringLiteral("ID"));
    const QCommandLineOption silentTerminal(
        QStringLiteral("silent-terminal"),
        QStringLiteral("Terminal whose per-terminal add and delete never answer (repeatable)."),
        QStringLiteral("ID"));
    const QCommandLineOption addNeedsCustomer(
        QStringLiteral("terminal-add-needs-customer"),
        QStringLiteral("A per-terminal add of a customer the stand-in does not hold answers 404."));
    const QCommandLineOption deleteNeedsCustomer(
        QStringLiteral("terminal-delete-needs-customer"),
        QStringLiteral("A per-terminal delete of a customer the terminal does not hold answers "
                       "404."));
    const QCommandLineOption failCapture(QStringLiteral("fail-capture"),
                                         QStringLiteral("Every face capture answers 500."));
    const QCommandLineOption configStatus(QStringLiteral("config-status"),
                                          QStringLiteral("Status answered by GET /config."),
                                          QStringLiteral("CODE"), QStringLiteral("200"));
    const QCommandLineOption customersAsText(
        QStringLiteral("customers-as-text"),
        QStringLiteral("Serve the customer list as text/plain instead of JSON."));
    const QCommandLineOption terminalSetsInMemory(
        QStringLiteral("terminals-in-memory"),
        QStringLiteral("Keep the terminals' customer sets in memory only, as a validator whose "
                       "terminals store them: terminals.json is read at start, never written."));
    const QCommandLineOption generate(
        QStringLiteral("generate-customers"),
        QStringLiteral("Make sure N generated customers with photos exist at start."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption prepareOnly(
        QStringLiteral("prepare-only"),
        QStringLiteral("Generate the customers asked for, then exit without serving."));
    const QCommandLineOption faultRates(
        QStringLiteral("fault-rates"),
        QStringLiteral("Faults injected at random, e.g. "
                       "late=0.05,error=0.05,reset=0.05,refuse=0.05,silent=0.02,slow=0.02."),
        QStringLiteral("LIST"));
    const QCommandLineOption faultSeed(QStringLiteral("fault-seed"),
                                       QStringLiteral("Seed deciding which requests meet faults."),
                                       QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption faultLate(QStringLiteral("fault-late-ms"),
                                       QStringLiteral("How late a late answer comes."),
                                       QStringLiteral("N"), QStringLiteral("5000"));
    const QCommandLineOption eventLog(
        QStringLiteral("event-log"),
        QStringLiteral("File every change made and fault injected is appended to."),
        QStringLiteral("FILE"));
    parser.addOptions({port, latency, lateChanges, listenDelay, captureDelay, failingTerminal,
                       silentTerminal, addNeedsCustomer, deleteNeedsCustomer, failCapture,
                       configStatus, customersAsText, terminalSetsInMemory, generate, prepareOnly,
                       faultRates, faultSeed, faultLate, eventLog});
    parser.process(QStringList{QCoreApplication::applicationFilePath()} + arguments);

    SimOptions options;
    options.port = static_cast<quint16>(readNumber(parser, port.names().first(), 1, 65535));
    options.latencyMs = readNumber(parser, latency.names().first(), 0, 600'000);
    options.lateChangesMs = readNumber(parser, lateChanges.names().first(), 0, 600'000);
    options.listenDelayMs = readNumber(parser, listenDelay.names().first(), 0, 600'000);
    options.captureDelayMs = readNumber(parser, captureDelay.names().first(), 0, 600'000);
    options.configStatus = readNumber(parser, configStatus.names().first(), 100, 599);
    options.generateCustomers = readNumber(parser, generate.names().first(), 0, maxGenerated);
    options.failCapture = parser.isSet(failCapture);
    options.terminalAddNeedsCustomer = parser.isSet(addNeedsCustomer);
    options.terminalDeleteNeedsCustomer = parser.isSet(deleteNeedsCustomer);
    options.customersAsText = parser.isSet(customersAsText);
    options.terminalSetsInMemory = parser.isSet(terminalSetsInMemory);
    options.prepareOnly = parser.isSet(prepareOnly);
    options.faultLateMs = readNumber(parser, faultLate.names().first(), 0, 600'000);
    bool seedOk = false;
    options.faultSeed = parser.value(faultSeed).toULongLong(&seedOk);
    if (!seedOk)
        failUsage(QStringLiteral("--fault-seed needs a whole number from 0"));
    if (parser.isSet(faultRates)) {
        QString problem;
        const auto rates = parseFaultRates(parser.value(faultRates), &problem);
        if (!rates)
            failUsage(QStringLiteral("--fault-rates: ") + problem);
        options.faultRates = *rates;
    }
    options.eventLog = parser.value(eventLog);
    options.failingTerminals = readTerminalIds(parser, failingTerminal.names().first());
    options.silentTerminals = readTerminalIds(parser, silentTerminal.names().first());
    return options;
}

} // namespace zemtal::sim
