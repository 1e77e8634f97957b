// Whose validator answers on this PC: this work directory's (or a program it started) is this
// panel's; another work directory's, as another Windows account's, is neither used nor ended.

#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_port.h"
#include "validator_sim.h"

#include "core/platform/platform.h"
#include "core/validator/app_state.h"
#include "core/validator/sending_guard.h"
#include "core/validator/validator_control.h"
#include "core/validator/validator_life.h"
#include "core/validator/validator_owner.h"
#include "gui/home/power_button.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace zemtal;
using namespace zemtal::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(zemtal::ValidatorOwner::Kind)

namespace {

// Wine's TCP table names no process: there the lookup can only be tried on Windows itself.
#define SKIP_WHERE_LISTENERS_GO_UNNAMED(listener)                                                  \
    if ((listener).executables.value(0).isEmpty() &&                                               \
        (listener).why.contains(QStringLiteral("names no process")))                               \
        QSKIP("this system's TCP table names no process (Wine)");

ValidatorLife &life() {
    return ValidatorLife::instance();
}

// The stand-in run from another account's work directory, listening where the panel asks.
class OtherAccountsValidator {
public:
    OtherAccountsValidator()
        : _workDirectory(_home.filePath(QStringLiteral("Caja/Documents/ZemtalAccessControl"))) {
        QDir().mkpath(_workDirectory);
        const QString program = executable();
        QFile::copy(simulatedValidatorPath(), program);
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        useOwnValidatorPort();
        _process.setWorkingDirectory(_workDirectory);
        _process.setStandardOutputFile(QProcess::nullDevice());
        _process.setStandardErrorFile(QProcess::nullDevice());
        _process.start(program, {QStringLiteral("--port"), QString::number(ownValidatorPort())});
    }
    ~OtherAccountsValidator() { stop(); }
    OtherAccountsValidator(const OtherAccountsValidator &) = delete;
    OtherAccountsValidator &operator=(const OtherAccountsValidator &) = delete;

    QString workDirectory() const { return _workDirectory; }
    QString executable() const {
        return _workDirectory + QLatin1Char('/') + platform::validatorExecutableName();
    }
    bool answers() const { return _process.state() == QProcess::Running && validatorAnswers(); }
    void stop() {
        _process.kill();
        _process.waitForFinished(10'000);
    }

private:
    QTemporaryDir _home;
    QString _workDirectory;
    QProcess _process;
};

} // namespace

class TestValidatorOwner : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listenerIsJudgedByItsProgramAndItsAncestors_data();
    void listenerIsJudgedByItsProgramAndItsAncestors();
    void listenerOfThisProgramIsFound();
    void otherAccountsValidatorIsNeitherUsedNorEnded();
};

void TestValidatorOwner::init() {
    useOwnValidatorPort();
    watchTimings() = {.checkEvery = 50ms,
                      .checkLimit = 1000ms,
                      .failuresToStop = 2,
                      .sleepNoticed = 1000ms,
                      .afterResume = 0ms};
    startTimings() = {.settle = 100ms, .retryInterval = 100ms};
    life().enter(ValidatorState::Stopped);
}

void TestValidatorOwner::cleanup() {
    life().enter(ValidatorState::Stopped);
    watchTimings() = {};
    startTimings() = {};
}

void TestValidatorOwner::listenerIsJudgedByItsProgramAndItsAncestors_data() {
    // "OURS" stands for this work directory's validator, "HOME" for the test home; "" for a
    // process that can't be read.
    QTest::addColumn<bool>("nobody");
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<ValidatorOwner::Kind>("kind");
    QTest::addColumn<QString>("detail");
    const QString others = QStringLiteral("HOME/Caja/Documents/ZemtalAccessControl");
    const QString othersValidator = others + "/" + platform::validatorExecutableName();
    using Kind = ValidatorOwner::Kind;
    QTest::newRow("this work directory's validator")
        << false << QStringList{"OURS", "/usr/bin/setsid"} << Kind::Ours << QString();
    QTest::newRow("a child it handed its port to")
        << false << QStringList{"/opt/runtime/node", "OURS", "/usr/bin/setsid"} << Kind::Ours
        << QString();
    QTest::newRow("a child that can't be read, of ours")
        << false << QStringList{"", "OURS"} << Kind::Ours << QString();
    QTest::newRow("another work directory's validator")
        << false << QStringList{othersValidator, ""} << Kind::Foreign << others;
    QTest::newRow("a child of another's validator")
        << false << QStringList{"/opt/runtime/node", othersValidator} << Kind::Foreign << others;
    QTest::newRow("another program")
        << false << QStringList{"HOME/bin/python3"} << Kind::Foreign << QStringLiteral("HOME/bin");
    QTest::newRow("a listener that can't be read")
        << false << QStringList{"", "HOME/bin/explorer"} << Kind::Unknown
        << QStringLiteral("not ours to read");
    QTest::newRow("nothing listens") << true << QStringList{} << Kind::Nobody << QString();
}

void TestValidatorOwner::listenerIsJudgedByItsProgramAndItsAncestors() {
    QFETCH(bool, nobody);
    QFETCH(QStringList, executables);
    QFETCH(ValidatorOwner::Kind, kind);
    QFETCH(QString, detail);
    TestHome home;
    home.writeWorkFile(platform::validatorExecutableName(), "program");
    const QString ours = getServerExecutablePath();
    executables.replaceInStrings(QRegularExpression("^OURS$"), ours);
    executables.replaceInStrings(QStringLiteral("HOME"), home.path());
    detail.replace(QStringLiteral("HOME"), home.path());

    const ValidatorOwner owner = judgeOwner(
        {.none = nobody, .executables = executables, .why = QStringLiteral("not ours to read")},
        ours);

    QCOMPARE(owner.kind, kind);
    QCOMPARE(QDir::fromNativeSeparators(owner.detail), detail);
}

// The real lookup finds the listener: here, this test program.
void TestValidatorOwner::listenerOfThisProgramIsFound() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, ownValidatorPort()));
    const platform::PortListener listener = platform::findPortListener(ownValidatorPort());
    server.close();
    SKIP_WHERE_LISTENERS_GO_UNNAMED(listener);
    QVERIFY2(!listener.executables.isEmpty(), qPrintable(listener.why));
    QVERIFY(platform::sameFile(listener.executables.constFirst(),
                               QCoreApplication::applicationFilePath()));
}

void TestValidatorOwner::otherAccountsValidatorIsNeitherUsedNorEnded() {
    TestHome home;
    QVERIFY(installSimulatedValidator()); // ours, which a start would launch
    OtherAccountsValidator other;
    QTRY_VERIFY_WITH_TIMEOUT(other.answers(), 30'000);
    SKIP_WHERE_LISTENERS_GO_UNNAMED(platform::findPortListener(ownValidatorPort()));
    const QString folder = QDir::toNativeSeparators(other.workDirectory());
    const QString whose =
        QStringLiteral("El validador que responde en este equipo es el de la carpeta %1; "
                       "ciérrelo desde esa cuenta")
            .arg(folder);
    QTest::ignoreMessage(QtWarningMsg, "The validator that answers belongs to another work "
                                       "directory; nothing is sent to it");
    QTest::ignoreMessage(QtWarningMsg, qPrintable(folder));

    // At launch.
    QCoro::waitFor(life().lookForRunning());
    QCOMPARE(life().state(), ValidatorState::Foreign);
    QCOMPARE(life().foreignWorkDirectory(), other.workDirectory());
    QVERIFY(!appState().isActive.value());
    QVERIFY(!SendingGuard::instance().allowsSending());
    QCOMPARE(int(SendingGuard::instance().block()->reason),
             int(SendingGuard::Reason::ForeignValidator));

    // The power button says whose it is and offers no start.
    PowerButton button;
    QCOMPARE(button.accessibleName(), QStringLiteral("VALIDADOR DE OTRA CUENTA"));
    QCOMPARE(button.toolTip(), whose);
    ToastRecorder toasts;
    QCoro::waitFor(button.changeState());
    QCOMPARE(toasts.entries(), QList({error(whose)}));

    // Nor does a start asked for elsewhere (an update) end it.
    const StartReport report = QCoro::waitFor(startValidator());
    QCOMPARE(report.outcome, StartOutcome::ForeignValidator);
    QCOMPARE(report.foreignWorkDirectory, other.workDirectory());
    QVERIFY(other.answers());
    QCOMPARE(life().state(), ValidatorState::Foreign);

    // Once it goes, the panel's own may be started.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^The other work directory's validator no longer "
                                            "answers"));
    other.stop();
    QTRY_COMPARE(life().state(), ValidatorState::Stopped);
    QVERIFY(SendingGuard::instance().allowsSending());
    QCOMPARE(button.accessibleName(), QStringLiteral("VALIDADOR INACTIVO"));
}

ZEMTAL_TEST_MAIN(TestValidatorOwner)
#include "tst_validator_owner.moc"
