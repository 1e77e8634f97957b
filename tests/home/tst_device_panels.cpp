// The panels of door controllers and terminals: what they show for a configuration, how
// their tiles are laid out, and where each terminal's changes stand, on the home page and the
// synchronisation page, as the journal, the runs and the refills change.
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "gui/common/hikvision_widget.h"
#include "gui/common/hikvisions_status.h"
#include "gui/home/esp_widget.h"
#include "gui/home/home_screen.h"
#include "scripted_validator.h"
#include "stand_in_ping.h"
#include "test_home.h"
#include "test_main.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace zemtal;

Q_DECLARE_METATYPE(zemtal::HikvisionsStatus::Place)

namespace {

const QString failed = QStringLiteral("failed");

// The names on the panel's tiles, "|" between them; `failed` when it shows the read failure.
template <typename Tile> QString shown(DevicePanel *panel) {
    if (panel->content() == DevicePanel::Content::ReadFailed) {
        const auto *message = panel->findChild<QLabel *>(QStringLiteral("readFailed"));
        return message && message->text() == DevicePanel::readFailedText ? failed
                                                                         : QStringLiteral("?");
    }
    QStringList names;
    for (const Tile *tile : panel->findChildren<Tile *>())
        names.append(tile->name());
    return names.join(QLatin1Char('|'));
}

QString titleOf(DevicePanel *panel) {
    const auto *title = panel->findChild<QLabel *>(QStringLiteral("panelTitle"));
    return title ? title->text() : QString();
}

// Terminals with ids 7 and 4.
const QByteArray twoTerminals = R"({"hikvisionDevices": [
    {"id": 7, "ip": "127.0.0.7", "name": "Siete"}, {"id": 4, "ip": "127.0.0.4", "name": "Cuatro"}]})";

const QString journalFile = QStringLiteral("hikvision/sync.json");

// The lines each terminal tile shows under its name, address and reachability, "|" between
// them, in the order of the tiles.
QStringList deliveryLines(DevicePanel *panel) {
    QStringList lines;
    for (const auto *tile : panel->findChildren<HikvisionWidget *>()) {
        QStringList tileLines = tile->lineTexts().mid(2);
        tileLines.removeAll(QStringLiteral("Comprobando…"));
        lines.append(tileLines.join(QLatin1Char('|')));
    }
    return lines;
}

} // namespace

class TestDevicePanels : public QObject {
    Q_OBJECT

private slots:
    void init() {
        _home.emplace();
        _ping.emplace();
        _ping->setOutput(test::linuxReplies());
    }
    void cleanup() {
        _ping.reset();
        _home.reset();
    }

    void homePanelsShowTheConfiguration_data();
    void homePanelsShowTheConfiguration();
    void tilesWrapInCentredRows();
    void panelsCountWhatEachTerminalLacks_data();
    void panelsCountWhatEachTerminalLacks();
    void countsFollowEveryStoreOfTheJournal();
    // Last: the runs' refusals stay for the program's life.
    void tilesTellFailedDeliveriesAndUnfinishedRefills();

private:
    std::optional<test::TestHome> _home;
    std::optional<test::StandInPing> _ping;
};

void TestDevicePanels::homePanelsShowTheConfiguration_data() {
    QTest::addColumn<QByteArray>("config"); // empty: no config.json
    QTest::addColumn<QString>("doors");
    QTest::addColumn<QString>("terminals");

    QTest::newRow("no configuration") << QByteArray() << ""
                                      << "";
    QTest::newRow("terminals only") << twoTerminals << ""
                                    << "Siete|Cuatro";
    QTest::newRow("both") << QByteArray(R"({"doors": [{"id": 1, "ip": "127.0.0.1", "name": "Torno"},
        {"id": 2, "ip": "127.0.0.2", "name": "Puerta"}],
        "hikvisionDevices": [{"id": 3, "ip": "127.0.0.3", "name": "Entrada"}]})")
                          << "Torno|Puerta"
                          << "Entrada";
    QTest::newRow("bad terminal entry") << QByteArray(R"({"doors":
        [{"id": 1, "ip": "127.0.0.1", "name": "Torno"}], "hikvisionDevices": [{"id": "3"}]})")
                                        << "Torno" << failed;
    QTest::newRow("not a configuration") << QByteArray("[]") << failed << failed;
    QTest::newRow("valid, but over 4 MB")
        << QByteArray(R"({"doors": [{"id": 1, "ip": "127.0.0.1", "name": "Torno"}]})")
               .append(4 * 1024 * 1024, ' ')
        << failed << failed;
}

void TestDevicePanels::homePanelsShowTheConfiguration() {
    QFETCH(QByteArray, config);
    QFETCH(QString, doors);
    QFETCH(QString, terminals);
    if (!config.isEmpty())
        _home->writeWorkFile(QStringLiteral("config.json"), config);

    EspsStatus doorPanel;
    HikvisionsStatus terminalPanel;

    QCOMPARE(titleOf(&doorPanel), QStringLiteral("Controladores de acceso"));
    QCOMPARE(titleOf(&terminalPanel), QStringLiteral("Dispositivos de reconocimiento facial"));
    // The configuration is read off the interface thread.
    QTRY_COMPARE(shown<EspWidget>(&doorPanel), doors);
    QTRY_COMPARE(shown<HikvisionWidget>(&terminalPanel), terminals);
}

void TestDevicePanels::tilesWrapInCentredRows() {
    QStringList devices;
    for (int id = 1; id <= 5; ++id)
        devices.append(QStringLiteral(R"({"id": %1, "ip": "127.0.0.%1", "name": "T%1"})").arg(id));
    _home->writeWorkFile(QStringLiteral("config.json"),
                         "{\"doors\": [" + devices.join(QLatin1Char(',')).toUtf8() + "]}");
    EspsStatus panel;
    QTRY_COMPARE(panel.findChildren<EspWidget *>().size(), 5);
    const auto tiles = panel.findChildren<EspWidget *>();
    const int tileWidth = tiles[0]->sizeHint().width();
    // Room for three tiles in a row, not four.
    const int inner = 3 * tileWidth + 2 * DevicePanel::tileSpacing + tileWidth;
    panel.resize(inner + 80, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    const auto left = [&](int i) { return tiles[i]->mapTo(&panel, QPoint()).x(); };
    const auto top = [&](int i) { return tiles[i]->mapTo(&panel, QPoint()).y(); };
    QTRY_COMPARE(left(1) - left(0), tileWidth + DevicePanel::tileSpacing);
    QCOMPARE(left(2) - left(1), tileWidth + DevicePanel::tileSpacing);
    QCOMPARE(top(0), top(2));
    QCOMPARE(top(3), top(0) + tiles[0]->height() + DevicePanel::rowSpacing);
    QCOMPARE(top(4), top(3));
    // Each row is centred: as much room on its left as on its right.
    const auto leftRoom = [&](int first) { return left(first); };
    const auto rightRoom = [&](int last) { return panel.width() - (left(last) + tileWidth); };
    QVERIFY(qAbs(leftRoom(0) - rightRoom(2)) <= 1);
    QVERIFY(qAbs(leftRoom(3) - rightRoom(4)) <= 1);
}

void TestDevicePanels::panelsCountWhatEachTerminalLacks_data() {
    using Place = HikvisionsStatus::Place;
    QTest::addColumn<Place>("place");
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QStringList>("lines");
    const QByteArray threeEntries =
        R"([{"action":"Add","syncedDevices":[1],"userId":"1","userName":"A"},)"
        R"({"action":"Add","syncedDevices":[1,7],"userId":"2","userName":"B"},)"
        R"({"action":"Delete","syncedDevices":[],"userId":"1","userName":"A"}])";
    for (const Place place : {Place::Home, Place::SyncPage}) {
        const char *where = place == Place::Home ? "home page, " : "synchronisation page, ";
        QTest::addRow("%sno journal", where)
            << place << QByteArray() << QStringList{"Sincronizado", "Sincronizado"};
        QTest::addRow("%sthree entries, one lists terminal 7", where)
            << place << threeEntries << QStringList{"2 pendiente(s)", "3 pendiente(s)"};
    }
}

void TestDevicePanels::panelsCountWhatEachTerminalLacks() {
    QFETCH(HikvisionsStatus::Place, place);
    QFETCH(QByteArray, journal);
    QFETCH(QStringList, lines);
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    if (!journal.isEmpty())
        _home->writeWorkFile(journalFile, journal);

    HikvisionsStatus panel(place);

    QCOMPARE(titleOf(&panel).isEmpty(), place == HikvisionsStatus::Place::SyncPage);
    QTRY_COMPARE(deliveryLines(&panel), lines);
}

void TestDevicePanels::countsFollowEveryStoreOfTheJournal() {
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    HikvisionsStatus home;
    HikvisionsStatus syncPage(HikvisionsStatus::Place::SyncPage);
    QTRY_COMPARE(deliveryLines(&home), (QStringList{"Sincronizado", "Sincronizado"}));
    QTRY_COMPARE(deliveryLines(&syncPage), (QStringList{"Sincronizado", "Sincronizado"}));
    const QList<QPointer<HikvisionWidget>> tiles{
        home.findChildren<HikvisionWidget *>().value(0),
        syncPage.findChildren<HikvisionWidget *>().value(0)};

    QVERIFY(QCoro::waitFor(addSyncRegister(SyncAction::Delete, User{"5", "Eva"})));
    QTRY_COMPARE(deliveryLines(&home), (QStringList{"1 pendiente(s)", "1 pendiente(s)"}));
    QTRY_COMPARE(deliveryLines(&syncPage), (QStringList{"1 pendiente(s)", "1 pendiente(s)"}));

    // Many stores in a row: the tiles end with the last, and were never made anew.
    for (int id = 6; id < 16; ++id)
        addSyncRegister(SyncAction::Add, User{QString::number(id), "X"});
    QTRY_COMPARE(deliveryLines(&home), (QStringList{"11 pendiente(s)", "11 pendiente(s)"}));
    QTRY_COMPARE(deliveryLines(&syncPage), (QStringList{"11 pendiente(s)", "11 pendiente(s)"}));
    for (const auto &tile : tiles)
        QVERIFY(tile);
}

void TestDevicePanels::tilesTellFailedDeliveriesAndUnfinishedRefills() {
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    _home->writeWorkFile(journalFile,
                         R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"A"}])");
    test::ScriptedValidator validator;
    validator.answerOthers(test::ScriptedValidator::json("{}"));
    validator.answer("POST /hikvision/devices/7/customer",
                     test::ScriptedValidator::json(R"({"message":"Internal"})", 500));
    validator.answer("POST /hikvision/devices/4/customer",
                     test::ScriptedValidator::json(R"({"message":"Customer not found"})", 404));
    HikvisionsStatus panel;
    QTRY_COMPARE(deliveryLines(&panel), (QStringList{"1 pendiente(s)", "1 pendiente(s)"}));

    SyncRun &run = SyncRun::instance();
    run.setPauseBeforeFirstRequest(std::chrono::milliseconds(0));
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), 30000);
    // Both still answer their pings; what failed shows all the same.
    QTRY_COMPARE(deliveryLines(&panel),
                 (QStringList{"1 pendiente(s)|Con errores: falló con el estado 500",
                              "1 pendiente(s)|Con errores: rechazó 1 cambio"}));

    // A refill of terminal 7 cancelled at 28 of 300 while nothing is pending: never
    // "Sincronizado".
    _home->writeWorkFile(journalFile, "[]");
    _home->writeWorkFile(QStringLiteral("hikvision/refill.json"),
                         R"({"terminal":{"id":7,"ip":"127.0.0.7","name":"Siete"},)"
                         R"("lastSentId":"28","sent":28,"total":300})");
    HikvisionsStatus later;
    QTRY_COMPARE(deliveryLines(&later).value(0), QStringLiteral("Recarga sin terminar: 28 de 300"));
}

ZEMTAL_TEST_MAIN(TestDevicePanels)
#include "tst_device_panels.moc"
