// The synchronisation page: its states, and runs that need no validator to answer.
#include "core/journal/change_history.h"
#include "core/journal/change_history_file.h"
#include "core/journal/owed_changes.h"
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "gui/common/journal_damage_notice.h"
#include "gui/home/home_screen.h"
#include "gui/sync/change_news_toasts.h"
#include "gui/sync/sync_devices_screen.h"
#include "gui/sync/sync_run_toasts.h"
#include "sync_page.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_port.h"
#include "validator_sim.h"

#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace zemtal;
using test::pendingOn;
using test::syncButton;
using test::ToastRecorder;

namespace {

constexpr int runTimeoutMs = 15000;
const QString journalFile = QStringLiteral("hikvision/sync.json");
const QByteArray twoRegisters =
    R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"Ana"},)"
    R"({"action":"Delete","syncedDevices":[],"userId":"2","userName":"Luis"}])";

QLabel *label(QWidget &page, const char *name) {
    return page.findChild<QLabel *>(QString::fromLatin1(name));
}
bool shows(QWidget &page, const char *name) {
    return label(page, name)->isVisible();
}
QString statusText(QWidget &page) {
    return shows(page, "syncStatus") ? label(page, "syncStatus")->text() : QString();
}

void ignoreAnyWarnings() {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
}

} // namespace

class TestSyncDevicesScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void loadingThenNothingPendingOrTheButton_data();
    void loadingThenNothingPendingOrTheButton();
    void panelCountsWhatEachTerminalLacks();
    void pageFollowsTheJournalAsItChanges();
    void runWithoutTerminalsRemovesEveryRegister();
    void unreadableTerminalListStopsTheRunBeforeTheJournal();
    void pageShownAnewShowsTheRunGoingOn();
    void failedApplyLeavesTheChangePendingAndSaysWhy_data();
    void failedApplyLeavesTheChangePendingAndSaysWhy();
    void recentChangesTellWhereAChangeReached();
    void aDamagedJournalIsToldOnThisPageAndTheHomePage();
};

void TestSyncDevicesScreen::initTestCase() {
    test::useOwnValidatorPort(); // where no validator of this program listens
    announceSyncRunEnds();
    announceChangeNews();
    announceJournalRecoveries();
}

void TestSyncDevicesScreen::init() {
    SyncRun::instance().setPauseBeforeFirstRequest(std::chrono::milliseconds(0));
}

void TestSyncDevicesScreen::loadingThenNothingPendingOrTheButton_data() {
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<bool>("pending");
    QTest::newRow("empty journal") << QByteArray("[]") << false;
    QTest::newRow("two registers") << twoRegisters << true;
    QTest::newRow("unreadable journal") << QByteArray("[{") << false;
}

void TestSyncDevicesScreen::loadingThenNothingPendingOrTheButton() {
    QFETCH(QByteArray, journal);
    QFETCH(bool, pending);
    test::TestHome home;
    home.writeWorkFile(journalFile, journal);
    ignoreAnyWarnings();

    SyncDevicesScreen page;
    page.show();
    QCOMPARE(label(page, "syncTitle")->text(), QStringLiteral("Sincronización de dispositivos"));
    QCOMPARE(statusText(page), QStringLiteral("Cargando registros"));
    QVERIFY(!syncButton(page)->isVisible());
    QVERIFY(!shows(page, "syncNothingPending"));

    QTRY_VERIFY(!page.state().loading);
    QCOMPARE(statusText(page), QString());
    QCOMPARE(syncButton(page)->isVisible(), pending);
    QCOMPARE(shows(page, "syncNothingPending"), !pending);
    QCOMPARE(label(page, "syncNothingPending")->text(),
             QStringLiteral("No hay sincronizaciones pendientes"));
    QCOMPARE(syncButton(page)->text(), QStringLiteral("Sincronizar datos pendientes"));
}

void TestSyncDevicesScreen::panelCountsWhatEachTerminalLacks() {
    test::TestHome home;
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":7,"ip":"127.0.0.7","name":"Entrada"},)"
                       R"({"id":8,"ip":"127.0.0.8","name":"Salida"}],"doors":[]})");
    home.writeWorkFile(journalFile,
                       R"([{"action":"Add","syncedDevices":[7],"userId":"1","userName":"A"},)"
                       R"({"action":"Add","syncedDevices":[9,7,7],"userId":"2","userName":"B"},)"
                       R"({"action":"Delete","syncedDevices":[],"userId":"3","userName":"C"}])");
    SyncDevicesScreen page;
    page.show();

    QTRY_COMPARE(pendingOn(page, "127.0.0.7"), std::optional<qsizetype>(1));
    QTRY_COMPARE(pendingOn(page, "127.0.0.8"), std::optional<qsizetype>(3));
}

// Stored by whoever: a change journalled, a receipt, a removal.
void TestSyncDevicesScreen::pageFollowsTheJournalAsItChanges() {
    test::TestHome home;
    const Device entrada{7, QStringLiteral("127.0.0.7"), QStringLiteral("Entrada")};
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":7,"ip":"127.0.0.7","name":"Entrada"}],)"
                       R"("doors":[]})");
    SyncDevicesScreen page;
    page.show();
    QTRY_VERIFY(shows(page, "syncNothingPending"));
    QVERIFY(!shows(page, "syncWaitsForValidator"));

    const User ana{QStringLiteral("1"), QStringLiteral("Ana")};
    QVERIFY(QCoro::waitFor(addSyncRegister(SyncAction::Add, ana)));
    QTRY_VERIFY(syncButton(page)->isVisible());
    QVERIFY(!shows(page, "syncNothingPending"));
    QTRY_COMPARE(pendingOn(page, "127.0.0.7"), std::optional<qsizetype>(1));
    // The validator is stopped: the changes go out once it runs.
    QCOMPARE(label(page, "syncWaitsForValidator")->text(),
             QStringLiteral("El validador está detenido: los cambios pendientes se enviarán a "
                            "los dispositivos en cuanto se inicie. Puede iniciarlo en el Panel "
                            "de control."));
    QVERIFY(shows(page, "syncWaitsForValidator"));

    const SyncRegister added{SyncAction::Add, {}, ana.id, ana.name};
    QVERIFY(QCoro::waitFor(signSyncRegisters({{0, entrada, added}})).isEmpty());
    QTRY_COMPARE(pendingOn(page, "127.0.0.7"), std::optional<qsizetype>(0));
    QVERIFY(QCoro::waitFor(deleteSyncRegistersSignedByAll(1, {entrada})));
    QTRY_VERIFY(shows(page, "syncNothingPending"));
    QVERIFY(!syncButton(page)->isVisible());
    QVERIFY(!shows(page, "syncWaitsForValidator"));
}

void TestSyncDevicesScreen::runWithoutTerminalsRemovesEveryRegister() {
    test::TestHome home;
    home.writeWorkFile(journalFile, twoRegisters);
    // A configuration that lists none; a missing one may be only being saved.
    home.writeWorkFile(QStringLiteral("config.json"), R"({"hikvisionDevices":[],"doors":[]})");
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();
    QTRY_VERIFY(syncButton(page)->isVisible());

    QTest::mouseClick(syncButton(page), Qt::LeftButton);
    QVERIFY(page.state().syncing);
    QCOMPARE(statusText(page), QStringLiteral("Sincronizando dispositivos"));
    QVERIFY(!syncButton(page)->isVisible());
    QVERIFY(!shows(page, "syncNothingPending"));

    QTRY_COMPARE_WITH_TIMEOUT(toasts.entries(),
                              QList{test::ordinary(QStringLiteral("Sincronización completada"))},
                              runTimeoutMs);
    QTRY_VERIFY(shows(page, "syncNothingPending"));
    QVERIFY(!page.state().syncing);
    QVERIFY(!shows(page, "syncFailure"));
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
}

void TestSyncDevicesScreen::unreadableTerminalListStopsTheRunBeforeTheJournal() {
    test::TestHome home;
    home.writeWorkFile(journalFile, twoRegisters);
    home.writeWorkFile(QStringLiteral("config.json"), "{\"hikvisionDevices\":[{\"id\":1}]}");
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();
    QTRY_VERIFY(syncButton(page)->isVisible());

    QTest::ignoreMessage(QtWarningMsg, "Error getting the terminals to synchronise");
    ignoreAnyWarnings();
    QTest::mouseClick(syncButton(page), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(toasts.entries(),
                              QList{test::error(QStringLiteral("Ocurrió un error al sincronizar"))},
                              runTimeoutMs);
    QTRY_VERIFY(syncButton(page)->isVisible());
    QVERIFY(!page.state().syncing);
    QVERIFY(shows(page, "syncFailure"));
    QVERIFY(label(page, "syncFailure")->text().contains(QStringLiteral("lista de dispositivos")));
    QCOMPARE(home.readWorkFile(journalFile), twoRegisters);
}

void TestSyncDevicesScreen::pageShownAnewShowsTheRunGoingOn() {
    test::TestHome home;
    home.writeWorkFile(journalFile, twoRegisters);
    home.writeWorkFile(QStringLiteral("config.json"), R"({"hikvisionDevices":[],"doors":[]})");
    // Long enough for the page shown anew to find the run still waiting.
    SyncRun::instance().setPauseBeforeFirstRequest(std::chrono::seconds(2));
    ToastRecorder toasts;
    auto *first = new SyncDevicesScreen;
    first->show();
    QTRY_VERIFY(syncButton(*first)->isVisible());
    QTest::mouseClick(syncButton(*first), Qt::LeftButton);
    delete first; // the user went to another page; the run goes on

    SyncDevicesScreen again;
    again.show();
    QTRY_VERIFY(!again.state().syncRegisters.isEmpty());
    QCOMPARE(statusText(again), QStringLiteral("Sincronizando dispositivos"));
    QVERIFY(!syncButton(again)->isVisible());
    QVERIFY(!SyncRun::instance().start());

    QTRY_COMPARE_WITH_TIMEOUT(toasts.messages(), QStringList{"Sincronización completada"},
                              runTimeoutMs);
    QTRY_VERIFY(shows(again, "syncNothingPending"));
    QVERIFY(again.state().syncRegisters.isEmpty());
}

void TestSyncDevicesScreen::failedApplyLeavesTheChangePendingAndSaysWhy_data() {
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("failure");
    // Nothing listens on the validator's port in either case.
    QTest::newRow("unanswered request")
        << twoRegisters << "Error applying Add Sync Register: "
        << QStringLiteral("No se pudo enviar el alta de Ana (1) al dispositivo Entrada "
                          "(127.0.0.4): el validador no está en marcha (no acepta conexiones). "
                          "Ana todavía no puede entrar por ese dispositivo.");
    QTest::newRow("id that is no path segment")
        << QByteArray(R"([{"action":"Delete","syncedDevices":[],"userId":"..","userName":"Luis"}])")
        << "Error applying Delete Sync Register: "
        << QStringLiteral(
               "No se pudo enviar la baja de Luis (..) al dispositivo Entrada "
               "(127.0.0.4): el identificador del cliente no se puede enviar al validador. "
               "Luis todavía puede entrar por ese dispositivo.");
}

void TestSyncDevicesScreen::failedApplyLeavesTheChangePendingAndSaysWhy() {
    QFETCH(QByteArray, journal);
    QFETCH(QString, report);
    QFETCH(QString, failure);
    test::TestHome home;
    home.writeWorkFile(journalFile, journal);
    home.writeWorkFile(
        QStringLiteral("config.json"),
        R"({"hikvisionDevices":[{"id":4,"ip":"127.0.0.4","name":"Entrada"}],"doors":[]})");
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();
    QTRY_VERIFY(syncButton(page)->isVisible());

    QTest::ignoreMessage(QtWarningMsg, qPrintable(report));
    ignoreAnyWarnings();
    QTest::mouseClick(syncButton(page), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(toasts.entries(),
                              QList{test::error(QStringLiteral("Ocurrió un error al sincronizar"))},
                              runTimeoutMs);
    QTRY_VERIFY(syncButton(page)->isVisible());
    QCOMPARE(label(page, "syncFailure")->text(), failure);
    // The line holds a customer's name: never read as markup.
    QCOMPARE(label(page, "syncFailure")->textFormat(), Qt::PlainText);
    QCOMPARE(home.readWorkFile(journalFile), journal);
}

// A change the journal took reaches one terminal of two: "Cambios recientes" says where it is
// and why it is not on the other, and so does a notification, once.
void TestSyncDevicesScreen::recentChangesTellWhereAChangeReached() {
    test::TestHome home;
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
    test::SimulatedValidator validator({QStringLiteral("--failing-terminal"), QStringLiteral("2")});
    QVERIFY(validator.isReady());
    ChangeHistory &history = ChangeHistory::instance();
    history.open(getHistoryFilePath());
    OwedChanges::instance().follow();
    QTRY_VERIFY(history.loaded());
    QVERIFY(QCoro::waitFor(
        addSyncRegister(SyncAction::Add, {QStringLiteral("0042"), QStringLiteral("Ana Pérez")})));

    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();
    auto *list = page.findChild<QListView *>(QStringLiteral("recentChangesList"));
    QTRY_COMPARE(list->model()->rowCount(), 1);
    QTRY_VERIFY(list->model()->index(0, 0).data().toString().contains(
        QStringLiteral("Entrada: pendiente")));
    ignoreAnyWarnings();
    for (int run = 0; run < 2; ++run) {
        QTRY_VERIFY(syncButton(page)->isVisible());
        QTest::mouseClick(syncButton(page), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!SyncRun::instance().running(), runTimeoutMs);
    }
    const QString told = QStringLiteral("El cliente #0042 todavía no está en Salida: el validador "
                                        "tuvo un error (estado 500) y dijo: «Terminal did not "
                                        "answer»");
    QTRY_COMPARE(toasts.messages().count(told), 1);
    const auto row = [list] { return list->model()->index(0, 0).data().toString(); };
    QTRY_VERIFY2(row().contains(QStringLiteral("Alta · #0042 · Ana Pérez · Entrada: entregado a "
                                               "las")),
                 qPrintable(row()));
    // The page tells what it knows now: this panel did not start the validator.
    QVERIFY2(row().contains(QStringLiteral("Salida: pendiente, el validador está detenido")),
             qPrintable(row()));
    history.waitForWritten();
    QCOMPARE(home.readWorkFile(QStringLiteral("hikvision/history.jsonl")).count('\n'), 2);
}

// Its closing bracket lost, as a copy cut short can leave it: the changes it held are still
// pending, and the staff read where the damaged file went.
void TestSyncDevicesScreen::aDamagedJournalIsToldOnThisPageAndTheHomePage() {
    test::TestHome home;
    home.writeWorkFile(journalFile, twoRegisters.chopped(1));
    ignoreAnyWarnings();
    test::ToastRecorder toasts;

    SyncDevicesScreen page;
    page.show();
    QTRY_VERIFY(!page.state().loading);
    QVERIFY(syncButton(page)->isVisible());
    const QStringList kept = QDir(home.workDirectory() + QStringLiteral("/hikvision"))
                                 .entryList({QStringLiteral("sync.json.damaged-*")});
    QCOMPARE(kept.size(), 1);
    const QString told =
        QStringLiteral("El archivo de sincronización estaba dañado: se guardó aparte como %1 y "
                       "se recuperaron 2 cambios, que siguen pendientes. Los cambios posteriores "
                       "al daño pueden faltar; revise ese archivo.")
            .arg(QDir::toNativeSeparators(home.workDirectory() + "/hikvision/" + kept.first()));
    QTRY_VERIFY(shows(page, "journalDamageNotice"));
    QCOMPARE(label(page, "journalDamageNotice")->text(), told);
    QCOMPARE(toasts.entries(),
             QList{test::error(QStringLiteral("El archivo de sincronización estaba dañado; se "
                                              "recuperaron 2 cambios. Los detalles, en "
                                              "«Sincronizar»."))});

    HomeScreen homePage;
    homePage.show();
    QTRY_VERIFY(homePage.findChild<QLabel *>(QStringLiteral("journalDamageNotice"))->isVisible());
    QCOMPARE(homePage.findChild<QLabel *>(QStringLiteral("journalDamageNotice"))->text(), told);
}

ZEMTAL_TEST_MAIN(TestSyncDevicesScreen)
#include "tst_sync_devices_screen.moc"
