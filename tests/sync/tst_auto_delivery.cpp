// Changes reach the terminals with no click: when a run starts by itself, what it gathers, when a
// terminal left behind is tried again, what holds runs back, what the staff are told, and that
// nothing is sent while nothing is pending.
#include "core/customers/user.h"
#include "core/devices/known_reachability.h"
#include "core/journal/auto_delivery.h"
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "core/validator/sending_guard.h"
#include "core/validator/validator_life.h"
#include "gui/sync/sync_devices_screen.h"
#include "gui/sync/sync_run_toasts.h"
#include "scripted_validator.h"
#include "stand_in_ping.h"
#include "sync_page.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <chrono>

using namespace zemtal;
using namespace std::chrono_literals;
using test::ScriptedValidator;
using test::ToastRecorder;

namespace {

constexpr int deliveryTimeoutMs = 20000;
const QString journalFile = QStringLiteral("hikvision/sync.json");
const QByteArray entradaAdds = "POST /hikvision/devices/1/customer";
const QByteArray salidaAdds = "POST /hikvision/devices/2/customer";
const QString salida = QStringLiteral("127.0.0.12");

// What keeps the panel from sending until the test lifts it.
enum class Hold { None, ValidatorStopped, SendingForbidden };
// How a terminal left behind is mended.
enum class Mend { Itself, PingAnswersAgain };

void configureTwoTerminals(const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
}

QByteArray unreachable() {
    return "PING 127.0.0.12 (127.0.0.12) 56(84) bytes of data.\n\n--- 127.0.0.12 ping "
           "statistics ---\n5 packets transmitted, 0 received, 100% packet loss, time 4081ms\n";
}

// Journals an addition the validator made, as a customer change does once it is answered.
void journalAddition(int number) {
    const User customer{QString::number(1000 + number), QStringLiteral("Cliente %1").arg(number)};
    QVERIFY(QCoro::waitFor(addSyncRegister(SyncAction::Add, customer)));
}

// Journals it without waiting: a run's own signal must not wait for the journal.
void startJournallingAddition(int number) {
    addSyncRegister(SyncAction::Add,
                    {QString::number(1000 + number), QStringLiteral("Cliente %1").arg(number)});
}

// When each run started and ended, from the test's start.
struct RunTimes {
    QList<qint64> starts;
    QList<qint64> ends;
    QList<bool> automatic;
};

} // namespace

Q_DECLARE_METATYPE(zemtal::test::ScriptedValidator::Answer)
Q_DECLARE_METATYPE(std::chrono::milliseconds)
Q_DECLARE_METATYPE(Hold)
Q_DECLARE_METATYPE(Mend)

class TestAutoDelivery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // No check of the validator's life unless a test asks for one.
        watchTimings().checkEvery = std::chrono::hours(1);
        announceSyncRunEnds();
    }
    void cleanup() {
        QTRY_VERIFY_WITH_TIMEOUT(!SyncRun::instance().running(), deliveryTimeoutMs);
        ValidatorLife::instance().enter(ValidatorState::Stopped);
        SendingGuard::instance().lift(SendingGuard::Reason::LockLost);
    }
    void changesReachEveryTerminalWithNoClick_data();
    void changesReachEveryTerminalWithNoClick();
    void nothingPendingSendsNoRequestButTheValidatorsWatch();
    void aFailedChangeIsSentAgainOnlyAtItsTurn_data();
    void aFailedChangeIsSentAgainOnlyAtItsTurn();
};

void TestAutoDelivery::changesReachEveryTerminalWithNoClick_data() {
    QTest::addColumn<int>("changes");   // journalled one after another
    QTest::addColumn<int>("duringRun"); // journalled once the first run sends
    QTest::addColumn<Hold>("hold");     // lifted once nothing was sent for a while
    QTest::addColumn<QList<ScriptedValidator::Answer>>("salidaAnswers"); // in turn
    QTest::addColumn<Mend>("mend");
    QTest::addColumn<QList<std::chrono::milliseconds>>("backoff");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("salidaTries");
    QTest::addColumn<QStringList>("errors"); // the error notifications, in order

    const QList<ScriptedValidator::Answer> takes{ScriptedValidator::json("{}")};
    const ScriptedValidator::Answer refuses =
        ScriptedValidator::json(R"({"message":"Terminal did not answer"})", 500);
    const QList<std::chrono::milliseconds> never{std::chrono::hours(1)};
    const QStringList none;
    const QString salidaBehind =
        QStringLiteral("No se pudo enviar el alta de Cliente 1 (1001) al dispositivo Salida "
                       "(127.0.0.12): el validador tuvo un error (estado 500) y dijo: «Terminal "
                       "did not answer». Cliente 1 todavía no puede entrar por ese dispositivo. "
                       "Se volverá a intentar automáticamente.");

    QTest::newRow("a change, soon after it is journalled")
        << 1 << 0 << Hold::None << takes << Mend::Itself << never << 1 << 1 << none;
    QTest::newRow("changes in a row, in one run")
        << 3 << 0 << Hold::None << takes << Mend::Itself << never << 1 << 3 << none;
    QTest::newRow("a change journalled during a run, in a run after it")
        << 1 << 1 << Hold::None << takes << Mend::Itself << never << 2 << 2 << none;
    QTest::newRow("the validator stopped: nothing until it runs")
        << 1 << 0 << Hold::ValidatorStopped << takes << Mend::Itself << never << 1 << 1 << none;
    QTest::newRow("sending forbidden: nothing until allowed")
        << 1 << 0 << Hold::SendingForbidden << takes << Mend::Itself << never << 1 << 1 << none;
    QTest::newRow("a terminal refusing, tried again later each time, told once")
        << 1 << 0 << Hold::None << QList{refuses, refuses, takes.first()} << Mend::Itself
        << QList<std::chrono::milliseconds>{300ms, 600ms} << 3 << 3 << QStringList{salidaBehind};
    QTest::newRow("a terminal left behind, tried again when its ping answers again")
        << 1 << 0 << Hold::None << QList{refuses} << Mend::PingAnswersAgain << never << 2 << 2
        << QStringList{salidaBehind};
}

void TestAutoDelivery::changesReachEveryTerminalWithNoClick() {
    QFETCH(int, changes);
    QFETCH(int, duringRun);
    QFETCH(Hold, hold);
    QFETCH(QList<ScriptedValidator::Answer>, salidaAnswers);
    QFETCH(Mend, mend);
    QFETCH(QList<std::chrono::milliseconds>, backoff);
    QFETCH(int, runs);
    QFETCH(int, salidaTries);
    QFETCH(QStringList, errors);
    test::TestHome home;
    configureTwoTerminals(home);
    test::StandInPing ping;
    ping.setOutput(test::linuxReplies());
    if (mend == Mend::PingAnswersAgain)
        ping.setOutputFor(salida, unreachable());
    ScriptedValidator validator;
    validator.answerOthers(ScriptedValidator::json("{}"));
    validator.answerInTurn(salidaAdds, salidaAnswers);
    const int sentChanges = changes + duringRun;
    for (int refusal = sentChanges; refusal < salidaTries; ++refusal) {
        QTest::ignoreMessage(QtWarningMsg, "Error applying Add Sync Register: ");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 2")));
        QTest::ignoreMessage(QtWarningMsg, "HTTP status 500");
    }
    ToastRecorder toasts;
    AutoDelivery delivery({.gathering = 500ms, .backoff = backoff, .pingEvery = 100ms});
    announceUndoneDeliveries(delivery);
    if (hold == Hold::SendingForbidden)
        SendingGuard::instance().raise(SendingGuard::Reason::LockLost,
                                       QStringLiteral("RECEPCION-2"));
    if (hold != Hold::ValidatorStopped)
        ValidatorLife::instance().enter(ValidatorState::Running);
    delivery.start();

    QElapsedTimer clock;
    clock.start();
    RunTimes times;
    SyncRun &run = SyncRun::instance();
    const auto started = connect(&run, &SyncRun::runningChanged, this, [&](bool running) {
        if (running)
            times.starts.append(clock.elapsed());
    });
    const auto ended = connect(&run, &SyncRun::finished, this, [&](const SyncRunReport &report) {
        times.ends.append(clock.elapsed());
        times.automatic.append(report.automatic);
    });
    // Switched on again once its ping was seen to fail.
    const auto pinged =
        connect(&ReachabilityRecord::instance(), &ReachabilityRecord::changed, this,
                [&](const QString &address, bool reachable) {
                    if (mend != Mend::PingAnswersAgain || address != salida || reachable)
                        return;
                    validator.answer(salidaAdds, ScriptedValidator::json("{}"));
                    ping.setOutputFor(salida, test::linuxReplies());
                });
    int journalledDuringRun = 0;
    const auto sending = connect(&run, &SyncRun::progressChanged, this, [&] {
        if (run.progress().terminal && journalledDuringRun < duringRun)
            startJournallingAddition(changes + ++journalledDuringRun);
    });
    const auto disconnect = qScopeGuard([&] {
        QObject::disconnect(started);
        QObject::disconnect(ended);
        QObject::disconnect(pinged);
        QObject::disconnect(sending);
    });
    for (int number = 1; number <= changes; ++number)
        journalAddition(number);

    if (hold != Hold::None) {
        SyncDevicesScreen page;
        page.show();
        QTRY_VERIFY(!page.state().loading);
        const auto *waits = page.findChild<QLabel *>(QStringLiteral("syncWaitsForValidator"));
        QCOMPARE(waits->isVisible(), hold == Hold::ValidatorStopped);
        QVERIFY(!page.findChild<QLabel *>(QStringLiteral("syncNothingPending"))->isVisible());
        QTest::qWait(1500); // three times the gathering: nothing may go out meanwhile
        QVERIFY(validator.requests().isEmpty());
        QVERIFY(times.starts.isEmpty());
        if (hold == Hold::ValidatorStopped)
            ValidatorLife::instance().enter(ValidatorState::Running);
        else
            SendingGuard::instance().lift(SendingGuard::Reason::LockLost);
        QTRY_COMPARE_WITH_TIMEOUT(home.readWorkFile(journalFile), QByteArray("[]"),
                                  deliveryTimeoutMs);
        QTRY_VERIFY(page.findChild<QLabel *>(QStringLiteral("syncNothingPending"))->isVisible());
        QVERIFY(!waits->isVisible());
    }

    QTRY_COMPARE_WITH_TIMEOUT(home.readWorkFile(journalFile), QByteArray("[]"), deliveryTimeoutMs);
    QTRY_COMPARE(times.ends.size(), runs);
    QCOMPARE(times.automatic, QList<bool>(runs, true));
    QCOMPARE(validator.requests("POST").size(), sentChanges + salidaTries);
    // After each refusal, Salida waited its turn, longer each time.
    for (qsizetype retry = 1; retry < salidaAnswers.size(); ++retry) {
        const qint64 waited = times.starts.at(retry) - times.ends.at(retry - 1);
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(waited >= backoff.at(retry - 1).count() * 95 / 100,
                 qPrintable(QString::number(waited)));
    }
    QStringList shownErrors;
    for (const auto &entry : toasts.entries()) {
        QCOMPARE(entry.kind, ToastKind::Error); // a run that delivered everything says nothing
        shownErrors.append(entry.message);
    }
    QCOMPARE(shownErrors, errors);
}

// With shortened timings, a while with nothing pending stands for ten minutes of them.
void TestAutoDelivery::nothingPendingSendsNoRequestButTheValidatorsWatch() {
    test::TestHome home;
    configureTwoTerminals(home);
    test::StandInPing ping;
    ping.setOutput(test::linuxReplies());
    ScriptedValidator validator;
    validator.answerOthers(ScriptedValidator::json("{}"));
    watchTimings().checkEvery = 50ms;
    const auto slowChecks = qScopeGuard([] { watchTimings().checkEvery = std::chrono::hours(1); });
    AutoDelivery delivery(
        {.gathering = 50ms, .retryEvery = 50ms, .backoff = {50ms}, .pingEvery = 50ms});
    ValidatorLife::instance().enter(ValidatorState::Running);
    delivery.start();
    journalAddition(1);
    QTRY_COMPARE_WITH_TIMEOUT(home.readWorkFile(journalFile), QByteArray("[]"), deliveryTimeoutMs);
    QTRY_VERIFY(!SyncRun::instance().running());
    const qsizetype before = validator.requests().size();

    QTest::qWait(2000); // forty periods of every timer

    const QList<ScriptedValidator::Request> later = validator.requests().mid(before);
    QVERIFY2(later.size() >= 10, qPrintable(QString::number(later.size()))); // the watch checked
    for (const auto &request : later)
        QCOMPARE(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path,
                 QStringLiteral("GET /config"));
}

void TestAutoDelivery::aFailedChangeIsSentAgainOnlyAtItsTurn_data() {
    QTest::addColumn<int>("status");   // Salida's answer to the first change, until mended
    QTest::addColumn<bool>("dropped"); // the staff drop it, or Salida takes it at last
    QTest::newRow("refused") << 400 << true;
    QTest::newRow("failing") << 500 << false;
}

// The next changes start runs of their own: a terminal that failed on a change is not sent it
// again at each, only at its turn or in a run the staff start, and the others go on receiving.
// The staff may drop a refusal while a run goes on: the drop waits for the run.
void TestAutoDelivery::aFailedChangeIsSentAgainOnlyAtItsTurn() {
    QFETCH(int, status);
    QFETCH(bool, dropped);
    test::TestHome home;
    configureTwoTerminals(home);
    test::StandInPing ping;
    ping.setOutput(test::linuxReplies());
    ScriptedValidator validator;
    validator.answerOthers(ScriptedValidator::json("{}"));
    const ScriptedValidator::Answer fails =
        ScriptedValidator::json(R"({"message":"Invalid face"})", status);
    const int failures = dropped ? 3 : 2;
    QList<ScriptedValidator::Answer> salidaAnswers(failures, fails);
    salidaAnswers.append(ScriptedValidator::json("{}"));
    validator.answerInTurn(salidaAdds, salidaAnswers);
    for (int failure = 0; failure < failures; ++failure) {
        QTest::ignoreMessage(QtWarningMsg, "Error applying Add Sync Register: ");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 2")));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("HTTP status %1").arg(status)));
    }
    AutoDelivery delivery({.gathering = 100ms, .backoff = {std::chrono::hours(1)}});
    ValidatorLife::instance().enter(ValidatorState::Running);
    delivery.start();
    SyncRun &run = SyncRun::instance();
    int runs = 0;
    const auto ended = connect(&run, &SyncRun::finished, this, [&runs] { ++runs; });
    const auto restore = qScopeGuard([&] {
        QObject::disconnect(ended);
        run.setPauseBeforeFirstRequest(2s);
    });
    const auto sentTo = [&validator](const QByteArray &methodAndPath) {
        qsizetype sent = 0;
        for (const auto &request : validator.requests())
            sent += (request.method + ' ' + request.path.toUtf8()) == methodAndPath ? 1 : 0;
        return sent;
    };

    for (int number = 1; number <= 3; ++number) {
        journalAddition(number);
        QTRY_COMPARE_WITH_TIMEOUT(runs, number, deliveryTimeoutMs);
    }
    QCOMPARE(sentTo(entradaAdds), 3);
    QCOMPARE(sentTo(salidaAdds), 1);
    // What Salida failed with still stands, for the page and its tile.
    const SyncRunReport &last = run.lastReport();
    QCOMPARE(last.notAskedAgain, QList<std::int64_t>{2});
    QCOMPARE(last.refusals.size() + last.leftBehind.size(), 1);
    QCOMPARE(last.refusals.isEmpty() ? last.leftBehind.first().answer.status
                                     : last.refusals.first().answer.status,
             status);

    run.setPauseBeforeFirstRequest(0ms);
    QVERIFY(run.start());
    QTRY_COMPARE_WITH_TIMEOUT(runs, 4, deliveryTimeoutMs);
    QCOMPARE(sentTo(salidaAdds), 2);

    if (dropped) {
        run.setPauseBeforeFirstRequest(300ms);
        const SyncRefusal refusal = run.refusals().first();
        QVERIFY(run.start());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Sync change dropped by .* device 2")));
        QVERIFY(QCoro::waitFor(run.dropRefusal(refusal)));
        QCOMPARE(runs, 5);
        QCOMPARE(sentTo(salidaAdds), 3); // the run went first, and was refused again
    } else {
        QVERIFY(run.start());
    }
    QTRY_COMPARE_WITH_TIMEOUT(home.readWorkFile(journalFile), QByteArray("[]"), deliveryTimeoutMs);
    QCOMPARE(sentTo(salidaAdds), 5); // and the two changes after it
    QVERIFY(run.refusals().isEmpty());
}

ZEMTAL_TEST_MAIN(TestAutoDelivery)
#include "tst_auto_delivery.moc"
