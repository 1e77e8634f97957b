// The validator's life as the panel observes it: found running at launch, watched while it
// runs and after it stopped by itself, patient after the PC resumes, left alone while a
// start, a stop or an update holds it.

#include "scripted_validator.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_port.h"
#include "validator_sim.h"

#include "core/platform/platform.h"
#include "core/validator/app_state.h"
#include "core/validator/validator_control.h"
#include "core/validator/validator_life.h"
#include "gui/shell/my_app.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace zemtal;
using namespace zemtal::test;
using namespace std::chrono_literals;

namespace {

using Answer = ScriptedValidator::Answer;

ValidatorLife &life() {
    return ValidatorLife::instance();
}

Answer configAnswer(int status) {
    return ScriptedValidator::json(R"({"gymUrl":"https://home-gym.zemtal.com/"})", status);
}

Answer silence() {
    Answer answer;
    answer.never = true;
    return answer;
}

constexpr int checkEveryMs = 50;

} // namespace

class TestValidatorLife : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void validatorAnsweringAtLaunchCountsAsRunning_data();
    void validatorAnsweringAtLaunchCountsAsRunning();
    void validatorThatStopsAnsweringBecomesStopped_data();
    void validatorThatStopsAnsweringBecomesStopped();
    void validatorThatExitsBecomesStoppedAndTheStaffAreTold();
    void silenceJustAfterAResumeIsGivenOneCheckWindow();
    void noCheckRunsWhileHeld();
    void activeFlagTellsOnlyOfRunningComingAndGoing();
};

void TestValidatorLife::init() {
    useOwnValidatorPort(); // where nothing answers unless the test puts something there
    watchTimings() = {.checkEvery = std::chrono::milliseconds(checkEveryMs),
                      .checkLimit = 300ms,
                      .failuresToStop = 2,
                      .sleepNoticed = 1000ms,
                      .afterResume = 0ms};
    startTimings() = {.settle = 100ms, .retryInterval = 100ms};
    life().enter(ValidatorState::Stopped);
}

void TestValidatorLife::cleanup() {
    life().enter(ValidatorState::Stopped);
    stopAnyValidator();
    watchTimings() = {};
    startTimings() = {};
}

void TestValidatorLife::validatorAnsweringAtLaunchCountsAsRunning_data() {
    QTest::addColumn<std::optional<int>>("status"); // nothing: nothing listens
    QTest::addColumn<ValidatorState>("state");
    QTest::newRow("answers") << std::optional<int>(200) << ValidatorState::Running;
    QTest::newRow("answers 500") << std::optional<int>(500) << ValidatorState::Stopped;
    QTest::newRow("nothing listens") << std::optional<int>() << ValidatorState::Stopped;
}

void TestValidatorLife::validatorAnsweringAtLaunchCountsAsRunning() {
    QFETCH(std::optional<int>, status);
    QFETCH(ValidatorState, state);
    std::optional<ScriptedValidator> validator;
    if (status) {
        validator.emplace();
        validator->answer("GET /config", configAnswer(*status));
    }

    QCoro::waitFor(life().lookForRunning());

    QCOMPARE(life().state(), state);
    QCOMPARE(appState().isActive.value(), state == ValidatorState::Running);
}

void TestValidatorLife::validatorThatStopsAnsweringBecomesStopped_data() {
    // The answers to GET /config from the look at launch on; the last one answers every later
    // check.
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QString>("reason"); // the log's detail; empty: it keeps running
    QTest::newRow("one failed check is a busy moment")
        << QList{configAnswer(200), configAnswer(500), configAnswer(200)} << QString();
    QTest::newRow("two failed checks in a row")
        << QList{configAnswer(200), configAnswer(500), configAnswer(503)}
        << QStringLiteral("HTTP status 503");
    QTest::newRow("no answer within the check's limit")
        << QList{configAnswer(200), silence()} << QStringLiteral("no answer within");
}

void TestValidatorLife::validatorThatStopsAnsweringBecomesStopped() {
    QFETCH(QList<Answer>, answers);
    QFETCH(QString, reason);
    ScriptedValidator validator;
    validator.answerInTurn("GET /config", answers);
    QCoro::waitFor(life().lookForRunning());
    QCOMPARE(life().state(), ValidatorState::Running);
    QSignalSpy stopped(&life(), &ValidatorLife::stoppedByItself);
    if (!reason.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, "The validator stopped");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(reason)));
    }

    // Past the answers given, and a few checks more.
    QTRY_VERIFY(validator.requests("GET").size() >= answers.size() + 2 ||
                life().state() != ValidatorState::Running);

    if (reason.isEmpty()) {
        QCOMPARE(life().state(), ValidatorState::Running);
        QVERIFY(stopped.isEmpty());
    } else {
        QCOMPARE(life().state(), ValidatorState::Stopped);
        QVERIFY(!appState().isActive.value());
        QCOMPARE(stopped.size(), 1);
        // Stopped by itself is still looked for: one that answers again is running.
        const qsizetype asked = validator.requests("GET").size();
        QTRY_VERIFY(validator.requests("GET").size() >= asked + 2);
        QCOMPARE(life().state(), ValidatorState::Stopped);
        QTest::ignoreMessage(QtWarningMsg, "The validator answers again");
        validator.answerInTurn("GET /config", {configAnswer(200)});
        QTRY_COMPARE(life().state(), ValidatorState::Running);
        QVERIFY(appState().isActive.value());
        QCOMPARE(stopped.size(), 1);
    }
}

void TestValidatorLife::validatorThatExitsBecomesStoppedAndTheStaffAreTold() {
    TestHome home;
    home.writeWorkFile("config.json", "{}");
    QVERIFY(installSimulatedValidator());
    MyApp window;
    ToastRecorder toasts;
    QCOMPARE(QCoro::waitFor(startValidator()).outcome, StartOutcome::Started);
    QCOMPARE(life().state(), ValidatorState::Running);
    QSignalSpy stopped(&life(), &ValidatorLife::stoppedByItself);
    QTest::ignoreMessage(QtWarningMsg, "The validator stopped");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^exit code -?[0-9]+$"));

    // Ended from outside the panel, as a PC's protection might.
    QVERIFY(QCoro::waitFor(platform::terminateByImageName(platform::validatorExecutableName())));

    QTRY_COMPARE(life().state(), ValidatorState::Stopped);
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(toasts.entries(), QList({error("El validador se detuvo")}));
}

// A PC that slept: the validator, its terminals and the network are only waking up, and
// silence counts only after one check window. No test can make the PC sleep: the clock of
// time asleep is a stand-in.
void TestValidatorLife::silenceJustAfterAResumeIsGivenOneCheckWindow() {
    std::chrono::milliseconds asleep{0};
    platform::systemTools().timeAsleep = [&asleep] { return asleep; };
    watchTimings().afterResume = 20 * std::chrono::milliseconds(checkEveryMs);
    ScriptedValidator validator;
    validator.answer("GET /config", configAnswer(200));
    QCoro::waitFor(life().lookForRunning());
    QCOMPARE(life().state(), ValidatorState::Running);
    QTRY_VERIFY(validator.requests("GET").size() >= 3);

    // It slept an hour, and the validator answers nothing for a while.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^The PC resumed from sleep"));
    QTest::ignoreMessage(QtWarningMsg, "The validator stopped");
    QTest::ignoreMessage(QtWarningMsg, "HTTP status 503");
    validator.answer("GET /config", configAnswer(503));
    const qsizetype before = validator.requests("GET").size();
    asleep += std::chrono::hours(1);

    QTRY_COMPARE_WITH_TIMEOUT(life().state(), ValidatorState::Stopped, 10'000);
    platform::systemTools().timeAsleep = {};
    // Far more failed checks than the two that stop it without a resume.
    QVERIFY2(validator.requests("GET").size() >= before + 2 * watchTimings().failuresToStop + 1,
             qPrintable(QString::number(validator.requests("GET").size() - before)));
}

// A start, a stop or an update changes the validator: a check then would take a validator
// stopped on purpose for one that died.
void TestValidatorLife::noCheckRunsWhileHeld() {
    ScriptedValidator validator;
    validator.answer("GET /config", configAnswer(200));
    QCoro::waitFor(life().lookForRunning());
    QCOMPARE(life().state(), ValidatorState::Running);
    validator.answer("GET /config", configAnswer(500)); // what the checks would find now
    qsizetype asked = 0;
    {
        const ValidatorLife::Hold held;
        QTest::qWait(2 * checkEveryMs); // a check sent just before lands, and is ignored
        asked = validator.requests("GET").size();
        QTest::qWait(10 * checkEveryMs); // ten checks' time
        QCOMPARE(validator.requests("GET").size(), asked);
        QCOMPARE(life().state(), ValidatorState::Running);
    }
    QTest::ignoreMessage(QtWarningMsg, "The validator stopped");
    QTest::ignoreMessage(QtWarningMsg, "HTTP status 500");
    // Counted as it stops: stopped by itself, it is still looked for afterwards.
    qsizetype askedWhenStopped = 0;
    connect(&life(), &ValidatorLife::stoppedByItself, &validator,
            [&] { askedWhenStopped = validator.requests("GET").size(); });
    QTRY_COMPARE(life().state(), ValidatorState::Stopped);
    QCOMPARE(askedWhenStopped, asked + 2);
}

ZEMTAL_TEST_MAIN(TestValidatorLife)
// Pages follow the flag: a change between two states that aren't Running is no news to them.
void TestValidatorLife::activeFlagTellsOnlyOfRunningComingAndGoing() {
    watchTimings().checkEvery = std::chrono::hours(1); // no check changes the state meanwhile
    QSignalSpy told(&appState().isActive, &ActiveView::changed);
    const QList<ValidatorState> road{ValidatorState::Starting, ValidatorState::Failed,
                                     ValidatorState::Starting, ValidatorState::Running,
                                     ValidatorState::Running,  ValidatorState::Stopping,
                                     ValidatorState::Stopped};
    QList<bool> seen;
    for (const ValidatorState state : road) {
        life().enter(state);
        seen << appState().isActive.value();
    }
    QCOMPARE(seen, QList<bool>({false, false, false, true, true, false, false}));
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.at(0).at(0).toBool(), true);
    QCOMPARE(told.at(1).at(0).toBool(), false);
}

#include "tst_validator_life.moc"
