// Starting, checking and stopping the validator, against the stand-in in a test home: the
// notifications, and where the validator's life stands afterwards.

#include "denied_termination.h"
#include "scripted_validator.h"
#include "sleeper.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_port.h"
#include "validator_sim.h"

#include "core/platform/platform.h"
#include "core/validator/app_state.h"
#include "core/validator/http.h"
#include "core/validator/validator_control.h"
#include "core/validator/validator_ends.h"
#include "core/validator/validator_life.h"
#include "gui/common/server_utils.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zemtal;
using namespace zemtal::test;
using namespace std::chrono_literals;

namespace {

// A process that only sleeps, run from a copy of the sleeper under the given file name.
std::unique_ptr<QProcess> startNamedSleeper(const QTemporaryDir &folder, const QString &name) {
    const QString path = folder.filePath(name);
    QFile::copy(sleeperProgram(), path);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    auto process = std::make_unique<QProcess>();
    process->start(path, {"600"});
    process->waitForStarted();
    return process;
}

ValidatorLife &life() {
    return ValidatorLife::instance();
}

} // namespace

class TestServerUtils : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void executablePathIsInTheWorkDirectory();
    void startWithoutExecutableStopsFirstAndReports();
    void startLaunchesAndChecks_data();
    void startLaunchesAndChecks();
    void checkWithoutAnAnswerIsNotRepeated_data();
    void checkWithoutAnAnswerIsNotRepeated();
    void executableThatIsNoProgramIsToldAsSuch();
    void startReplacesARunningInstanceAndStopEndsIt();
    void stopWithNothingRunningClearsActive();
    void validatorThatOutlivesItsTerminationIsLeftAlone();
    void terminationEndsOnlyTheExactImageName();
};

void TestServerUtils::init() {
    useOwnValidatorPort(); // a failed start must find nothing answering there
    startTimings() = {.settle = 100ms, .retryInterval = 100ms};
    watchTimings().checkEvery = std::chrono::hours(1); // these tests are about start and stop
    life().enter(ValidatorState::Stopped);
}

void TestServerUtils::cleanup() {
    stopAnyValidator();
    startTimings() = {};
    watchTimings() = {};
    requestTimeLimits() = {};
    life().enter(ValidatorState::Stopped);
}

void TestServerUtils::executablePathIsInTheWorkDirectory() {
    TestHome home;
    QCOMPARE(QDir::fromNativeSeparators(getServerExecutablePath()),
             home.workDirectory() + "/" + platform::validatorExecutableName());
    QVERIFY(QDir(home.workDirectory()).exists());
}

void TestServerUtils::startWithoutExecutableStopsFirstAndReports() {
    TestHome home;
    QTemporaryDir folder;
    const auto earlier = startNamedSleeper(folder, platform::validatorExecutableName());
    life().enter(ValidatorState::Running);
    ToastRecorder toasts;

    QCOMPARE(QCoro::waitFor(startServer(nullptr)), false);

    QCOMPARE(toasts.entries(),
             (QList<ToastRecorder::Entry>{ordinary("Iniciando validador"),
                                          error("El servicio no ha sido descargado")}));
    QTRY_COMPARE(earlier->state(), QProcess::NotRunning); // the termination ran first
    QCOMPARE(life().state(), ValidatorState::Failed);
    QVERIFY(!appState().isActive.value());
    QVERIFY(!appState().isLoading.value());
}

void TestServerUtils::startLaunchesAndChecks_data() {
    QTest::addColumn<bool>("asServer");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("answerLimitMs"); // from the launch
    QTest::addColumn<bool>("started");
    QTest::addColumn<QByteArray>("consoleLine");
    QTest::addColumn<QString>("failure"); // what the staff read when it did not start

    const QString notStarted =
        QStringLiteral("Error al iniciar el validador, intente actualizarlo");
    QTest::newRow("answers") << true << QStringList() << 30'000 << true << QByteArray()
                             << QString();
    QTest::newRow("answers slowly: waited for") << true << QStringList{"--latency-ms", "3000"}
                                                << 30'000 << true << QByteArray() << QString();
    QTest::newRow("opens its port late: checked again")
        << true << QStringList{"--listen-delay-ms", "3000"} << 30'000 << true << QByteArray()
        << QString();
    QTest::newRow("answers 500") << true << QStringList{"--config-status", "500"} << 30'000 << false
                                 << QByteArray("Server not working") << notStarted;
    // Noticed at once, not when the start's limit runs out.
    QTest::newRow("ends at once")
        << false << QStringList() << 30'000 << false
        << QByteArray("The validator ended before answering its check")
        << QStringLiteral("Error al iniciar el validador: se cerró al arrancar (código 0)");
    QTest::newRow("opens its port after the limit")
        << true << QStringList{"--listen-delay-ms", "600000"} << 1000 << false
        << QByteArray("Validator did not answer its check") << notStarted;
}

void TestServerUtils::startLaunchesAndChecks() {
    QFETCH(bool, asServer);
    QFETCH(QStringList, arguments);
    QFETCH(int, answerLimitMs);
    QFETCH(bool, started);
    QFETCH(QByteArray, consoleLine);
    QFETCH(QString, failure);
    startTimings().answerLimit = std::chrono::milliseconds(answerLimitMs);
    TestHome home;
    home.writeWorkFile("config.json", "{\"gymUrl\":\"https://home-gym.zemtal.com/\"}");
    if (asServer)
        QVERIFY(installSimulatedValidator(arguments));
    else // a program that ends at once without opening any port
        QVERIFY(QFile::copy(sleeperProgram(), getServerExecutablePath()));
    if (!consoleLine.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, consoleLine.constData());
    ToastRecorder toasts;
    QSignalSpy loading(&appState().isLoading, &ObservableFlag::changed);

    QCOMPARE(QCoro::waitFor(startServer(nullptr)), started);

    const auto last = started ? ordinary("Validador iniciado") : error(failure);
    QCOMPARE(toasts.entries(),
             (QList<ToastRecorder::Entry>{ordinary("Iniciando validador"), last}));
    QCOMPARE(life().state(), started ? ValidatorState::Running : ValidatorState::Failed);
    QCOMPARE(appState().isActive.value(), started);
    QCOMPARE(loading.size(), 2);
    QCOMPARE(loading[0][0].toBool(), true);
    QCOMPARE(loading[1][0].toBool(), false);
    const HttpResponse config = validatorConfig();
    if (started) // launched in the work directory: it serves that configuration
        QVERIFY(config.body.contains("https://home-gym.zemtal.com/"));
    else // a failed start leaves nothing running
        QVERIFY(!config.answered());
}

// The system refuses to run it (Windows: ERROR_BAD_EXE_FORMAT; Linux: its interpreter can't be
// run): no "intente actualizarlo" blaming a broken validator, but what it is, and the system's
// number in the log.
void TestServerUtils::executableThatIsNoProgramIsToldAsSuch() {
    TestHome home;
    home.writeWorkFile(platform::validatorExecutableName(), "#!/etc/passwd\nnot a program\n");
    const QString executable = getServerExecutablePath();
    QFile::setPermissions(executable, QFile::permissions(executable) | QFile::ExeOwner);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(Could not launch the validator|The "
                                                          "validator ended before answering)"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^system error [0-9]+: .+"));
    ToastRecorder toasts;

    QCOMPARE(QCoro::waitFor(startServer(nullptr)), false);

    QCOMPARE(toasts.entries(),
             (QList<ToastRecorder::Entry>{
                 ordinary("Iniciando validador"),
                 error("El archivo del validador no es un programa para este equipo; "
                       "actualícelo de nuevo")}));
    QCOMPARE(life().state(), ValidatorState::Failed);
}

void TestServerUtils::checkWithoutAnAnswerIsNotRepeated_data() {
    QTest::addColumn<int>("checkLimitMs");
    QTest::addColumn<int>("answerLimitMs"); // from the launch

    QTest::newRow("the check's own limit runs out") << 300 << 30'000;
    QTest::newRow("the start's limit cuts the check") << 15'000 << 1000;
}

// A validator that takes the connection and never answers is not asked again.
void TestServerUtils::checkWithoutAnAnswerIsNotRepeated() {
    QFETCH(int, checkLimitMs);
    QFETCH(int, answerLimitMs);
    TestHome home;
    // It runs on and never listens: the scripted validator below takes the connection.
    QVERIFY(installSimulatedValidator({"--listen-delay-ms", "600000"}));
    ScriptedValidator validator;
    ScriptedValidator::Answer silence;
    silence.never = true;
    validator.answerOthers(silence);
    requestTimeLimits().lookup = std::chrono::milliseconds(checkLimitMs);
    startTimings().answerLimit = std::chrono::milliseconds(answerLimitMs);
    QTest::ignoreMessage(QtWarningMsg, "Validator did not answer its check");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no answer within 0\\.[0-9]+ s"));

    QCOMPARE(QCoro::waitFor(startServer(nullptr)), false);

    QCOMPARE(validator.requests("GET").size(), 1);
    QVERIFY(!appState().isActive.value());
}

void TestServerUtils::startReplacesARunningInstanceAndStopEndsIt() {
    TestHome home;
    SimulatedValidator earlier({}, StandInName::Validator);
    QVERIFY2(earlier.isReady(), qPrintable(earlier.output()));
    QVERIFY(installSimulatedValidator());
    // Each ending of every validator tells the unsettled changes that none is left to make them.
    const quint64 ends = validatorEndsSeen();

    QVERIFY(QCoro::waitFor(startServer(nullptr)));
    QVERIFY(!earlier.isReady());
    QCOMPARE(validatorConfig().status, 200);
    QCOMPARE(validatorEndsSeen(), ends + 1);

    QVERIFY(QCoro::waitFor(stopServer(nullptr)));
    QCOMPARE(validatorEndsSeen(), ends + 2);
    QCOMPARE(life().state(), ValidatorState::Stopped);
    QVERIFY(!appState().isActive.value());
    QVERIFY(!validatorConfig().answered());
}

void TestServerUtils::stopWithNothingRunningClearsActive() {
    life().enter(ValidatorState::Running);
    QVERIFY(QCoro::waitFor(stopServer(nullptr)));
    QVERIFY(!appState().isActive.value());
}

// A validator the termination may not end (one started by an administrator) stays the only
// one: the panel says so, keeps its state, and a start launches nothing beside it.
void TestServerUtils::validatorThatOutlivesItsTerminationIsLeftAlone() {
    TestHome home;
    QTemporaryDir folder;
    const auto running = startNamedSleeper(folder, platform::validatorExecutableName());
    // What a start would launch: it would answer on this program's port.
    QVERIFY(installSimulatedValidator());
    const DeniedTermination denied;
    life().enter(ValidatorState::Running);
    ToastRecorder toasts;
    const quint64 ends = validatorEndsSeen();

    QTest::ignoreMessage(QtWarningMsg, "Could not stop the validator: a process remains");
    QCOMPARE(QCoro::waitFor(stopServer(nullptr)), false);
    QCOMPARE(toasts.entries(), QList({error("No se pudo detener el validador")}));
    QCOMPARE(life().state(), ValidatorState::Running);

    toasts.clear();
    QTest::ignoreMessage(QtWarningMsg, "Could not stop the validator: a process remains");
    QCOMPARE(QCoro::waitFor(startServer(nullptr)), false);
    QCOMPARE(toasts.entries(),
             QList({ordinary("Iniciando validador"), error("No se pudo detener el validador")}));
    QCOMPARE(life().state(), ValidatorState::Running);
    QVERIFY(!appState().isLoading.value());
    QVERIFY(!validatorConfig().answered());
    QCOMPARE(running->state(), QProcess::Running);
    QCOMPARE(validatorEndsSeen(), ends);
}

void TestServerUtils::terminationEndsOnlyTheExactImageName() {
    QTemporaryDir folder;
    const QString name = platform::validatorExecutableName();
    const auto exact = startNamedSleeper(folder, name);
    const auto longer = startNamedSleeper(folder, name + "X");
    const auto shorter = startNamedSleeper(folder, name.chopped(1));

    QVERIFY(QCoro::waitFor(platform::terminateByImageName(name)));

    QTRY_COMPARE(exact->state(), QProcess::NotRunning);
    QCOMPARE(longer->state(), QProcess::Running);
    QCOMPARE(shorter->state(), QProcess::Running);
    longer->kill();
    shorter->kill();
    longer->waitForFinished();
    shorter->waitForFinished();
}

ZEMTAL_TEST_GUILESS_MAIN(TestServerUtils)
#include "tst_server_utils.moc"
