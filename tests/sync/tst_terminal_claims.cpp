// A terminal taken out of config.json for a while keeps its claim on the journal's changes:
// they stay until it is listed again and receives them, until 30 days pass, or until the
// staff forget it on the synchronisation page.
#include "core/journal/known_terminals.h"
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "gui/sync/forget_terminal_dialog.h"
#include "gui/sync/sync_devices_screen.h"
#include "modal_dialog.h"
#include "record_lists.h"
#include "sync_page.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_sim.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace zemtal;
using test::pendingOn;
using test::SimulatedValidator;
using test::syncButton;

namespace {

constexpr int runTimeoutMs = 30000;
const QString journalFile = QStringLiteral("hikvision/sync.json");
const QString knownFile = QStringLiteral("hikvision/known_terminals.json");
const QByteArray entrada = R"({"id":1,"ip":"127.0.0.11","name":"Entrada"})";
const QByteArray salida = R"({"id":2,"ip":"127.0.0.12","name":"Salida"})";

void configure(const test::TestHome &home, const QByteArrayList &terminals) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       "{\"hikvisionDevices\":[" + terminals.join(',') + "],\"doors\":[]}");
}

// A terminal as the known terminals record it, last listed that many days ago.
QByteArray knownEntry(const QByteArray &terminal, int days) {
    const QString when = QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODateWithMs);
    return terminal.chopped(1) + R"(,"lastListed":")" + when.toLatin1() + "\"}";
}

QByteArray salidaListedDaysAgo(int days) {
    return '[' + knownEntry(salida, days) + ']';
}

QStringList keptAside(const test::TestHome &home) {
    return QDir(home.workDirectory() + QStringLiteral("/hikvision"))
        .entryList({QStringLiteral("known_terminals.json.damaged-*")}, QDir::Files);
}

QList<QLabel *> absentLines(QWidget &page) {
    QList<QLabel *> lines;
    for (auto *line : page.findChildren<QLabel *>(QStringLiteral("absentTerminalText"))) {
        if (line->isVisible())
            lines.append(line);
    }
    return lines;
}

void runFromPage(SyncDevicesScreen &page) {
    QTRY_VERIFY(syncButton(page)->isVisible());
    QTest::mouseClick(syncButton(page), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!SyncRun::instance().running(), runTimeoutMs);
    QTRY_VERIFY(!page.state().loading);
}

} // namespace

class TestTerminalClaims : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SyncRun::instance().setPauseBeforeFirstRequest({}); }
    void aTerminalOutOfTheConfigurationGetsWhatItMissedOnceListedAgain();
    void aChangeStaysWhileATerminalListedLatelyLacksIt_data();
    void aChangeStaysWhileATerminalListedLatelyLacksIt();
    void theStaffForgetAnAbsentTerminalOnceTheyConfirmIt();
    void aDamagedFileOfKnownTerminalsIsKeptAsideAndToldAndHoldsNothingBack();
};

// Salida is away for repair while a deletion is synchronised to Entrada alone.
void TestTerminalClaims::aTerminalOutOfTheConfigurationGetsWhatItMissedOnceListedAgain() {
    test::TestHome home;
    configure(home, {entrada, salida});
    SimulatedValidator validator;
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    SyncDevicesScreen page;
    page.show();
    QVERIFY(QCoro::waitFor(addSyncRegister(SyncAction::Add, User{"7", "Ana"})));
    page.loadSyncRegisters();
    runFromPage(page);
    QCOMPARE(test::idsOf(validator.terminalCustomers(2)), QStringList{"7"});

    QVERIFY(QCoro::waitFor(addSyncRegister(SyncAction::Delete, User{"7", "Ana"})));
    configure(home, {entrada});
    page.loadSyncRegisters();
    runFromPage(page);
    QVERIFY(validator.terminalCustomers(1).isEmpty());
    QCOMPARE(test::journal(), QStringList{"Delete:7:Ana"});
    // The page names it, with what it lacks; it has no tile, as it is no longer configured.
    QTRY_COMPARE(absentLines(page).size(), 1);
    QVERIFY2(absentLines(page).first()->text().startsWith(
                 QStringLiteral("El dispositivo Salida (127.0.0.12) no está en la configuración "
                                "desde el ")),
             qPrintable(absentLines(page).first()->text()));
    QVERIFY(absentLines(page).first()->text().endsWith(
        QStringLiteral("; le falta 1 cambio, que recibirá cuando vuelva.")));
    QCOMPARE(pendingOn(page, "127.0.0.12"), std::nullopt);

    configure(home, {entrada, salida});
    validator.clearRequests();
    page.loadSyncRegisters();
    runFromPage(page);
    QCOMPARE(validator.requests().size(), 1);
    QCOMPARE(validator.requests().first().path, QStringLiteral("/hikvision/devices/2/customer/7"));
    QVERIFY(validator.terminalCustomers(2).isEmpty());
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
    QTRY_VERIFY(absentLines(page).isEmpty());
}

void TestTerminalClaims::aChangeStaysWhileATerminalListedLatelyLacksIt_data() {
    QTest::addColumn<QByteArray>("known");
    QTest::addColumn<bool>("kept");
    QTest::newRow("out of the configuration since yesterday") << salidaListedDaysAgo(1) << true;
    QTest::newRow("out for 29 days") << salidaListedDaysAgo(29) << true;
    QTest::newRow("out for 31 days: its claim has lapsed") << salidaListedDaysAgo(31) << false;
    QTest::newRow("never seen") << QByteArray("[]") << false;
    // A clock put back: the terminal was listed lately all the same.
    QTest::newRow("listed ahead of this PC's clock") << salidaListedDaysAgo(-3) << true;
}

void TestTerminalClaims::aChangeStaysWhileATerminalListedLatelyLacksIt() {
    QFETCH(QByteArray, known);
    QFETCH(bool, kept);
    test::TestHome home;
    configure(home, {entrada});
    home.writeWorkFile(knownFile, known);
    const QByteArray journal =
        R"([{"action":"Delete","syncedDevices":[1],"userId":"7","userName":"Ana"}])";
    home.writeWorkFile(journalFile, journal);

    QVERIFY(QCoro::waitFor(deleteSyncRegistersSignedByAll(1, {})));
    QCOMPARE(home.readWorkFile(journalFile), kept ? journal : QByteArray("[]"));
    // Entrada, listed now, is recorded beside what was known.
    const QList<KnownTerminal> absent = QCoro::waitFor(getAbsentKnownTerminals());
    QCOMPARE(absent.size(), kept ? 1 : 0);
    QVERIFY(home.readWorkFile(knownFile).contains(R"({"id":1,"ip":"127.0.0.11","name":"Entrada")"));
}

void TestTerminalClaims::theStaffForgetAnAbsentTerminalOnceTheyConfirmIt() {
    test::TestHome home;
    configure(home, {entrada});
    home.writeWorkFile(knownFile, salidaListedDaysAgo(2));
    home.writeWorkFile(journalFile,
                       R"([{"action":"Delete","syncedDevices":[1],"userId":"7","userName":"Ana"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"8","userName":"Eva"}])");
    test::ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();
    QTRY_COMPARE(absentLines(page).size(), 1);
    auto *forget = page.findChild<QPushButton *>(QStringLiteral("forgetTerminalButton:127.0.0.12"));
    QVERIFY(forget);

    // Cancelled, nothing changes.
    QTest::mouseClick(forget, Qt::LeftButton);
    auto *dialog = test::openedDialog<ForgetTerminalDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("forgetQuestion"))->text(),
             QStringLiteral("¿Olvidar el dispositivo Salida (127.0.0.12)? Ya no se guardarán "
                            "para él los cambios que le faltan (2). Si vuelve a la "
                            "configuración, no los recibirá, y podría seguir abriendo la puerta "
                            "a clientes eliminados."));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(test::journal(), (QStringList{"Delete:7:Ana", "Add:8:Eva"}));

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Device 2 \\(127\\.0\\.0\\.12\\) "
                                                           "forgotten by ")));
    QTest::mouseClick(forget, Qt::LeftButton);
    dialog = test::openedDialog<ForgetTerminalDialog>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmForgetButton")),
                      Qt::LeftButton);
    // Only what Entrada has signed leaves the journal.
    QTRY_COMPARE(test::journal(), QStringList{"Add:8:Eva"});
    QTRY_VERIFY(absentLines(page).isEmpty());
    QCOMPARE(toasts.entries(),
             QList{test::ordinary(QStringLiteral("Se olvidó el dispositivo Salida (127.0.0.12)"))});

    // One that is configured again is not forgotten.
    configure(home, {entrada, salida});
    QCOMPARE(QCoro::waitFor(forgetTerminal(Device{2, "127.0.0.12", "Salida"})),
             ForgetResult::StillListed);
}

// Cut short after Entrada and Salida: those are recovered, and Salida keeps its claim; Piscina,
// cut, claims nothing, and holds nothing back.
void TestTerminalClaims::aDamagedFileOfKnownTerminalsIsKeptAsideAndToldAndHoldsNothingBack() {
    test::TestHome home;
    configure(home, {entrada});
    const QByteArray damaged = '[' + knownEntry(entrada, 0) + ',' + knownEntry(salida, 1) +
                               R"(,{"id":3,"ip":"127.0.0.13","name":"Pisc)";
    home.writeWorkFile(knownFile, damaged);
    home.writeWorkFile(
        journalFile, R"([{"action":"Delete","syncedDevices":[1,2],"userId":"7","userName":"Ana"},)"
                     R"({"action":"Delete","syncedDevices":[1],"userId":"8","userName":"Eva"}])");
    QTest::ignoreMessage(QtWarningMsg, "The known terminals could not be decoded");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("parse error")));
    QTest::ignoreMessage(QtWarningMsg, "The undecodable known terminals were kept as");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("known_terminals\\.json\\.damaged-")));
    QTest::ignoreMessage(QtWarningMsg, "2 of its terminals were recovered");
    SyncDevicesScreen page;
    page.show();

    QVERIFY(QCoro::waitFor(deleteSyncRegistersSignedByAll(2, {})));
    QCOMPARE(test::journal(), QStringList{"Delete:8:Eva"});
    const QStringList kept = keptAside(home);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(home.readWorkFile(QStringLiteral("hikvision/") + kept.first()), damaged);
    const QByteArray known = home.readWorkFile(knownFile);
    QVERIFY2(known.startsWith(R"([{"id":1,"ip":"127.0.0.11","name":"Entrada")") &&
                 known.contains(R"({"id":2,"ip":"127.0.0.12","name":"Salida")") &&
                 !known.contains("Pisc"),
             known.constData());
    auto *told = page.findChild<QLabel *>(QStringLiteral("knownTerminalsDamaged"));
    QTRY_VERIFY(told->isVisible());
    QCOMPARE(told->text(),
             QStringLiteral("El archivo de dispositivos conocidos estaba dañado y se guardó aparte "
                            "como %1 (dispositivos recuperados de él: 2). Uno que no se recuperó y "
                            "falte ahora en la configuración no recibirá, cuando vuelva, los "
                            "cambios hechos mientras tanto.")
                 .arg(QDir::toNativeSeparators(home.workDirectory() +
                                               QStringLiteral("/hikvision/") + kept.first())));
}

ZEMTAL_TEST_MAIN(TestTerminalClaims)
#include "tst_terminal_claims.moc"
