// The door controller and terminal tiles: what they show of a device's reachability (what was
// known before them, their own checks, since when a device is unreachable), where the changes
// owed to a terminal stand, and their checks over a tile's life. A stand-in ping answers for
// the devices.
#include "core/devices/known_reachability.h"
#include "gui/common/hikvision_widget.h"
#include "gui/common/reachability_wording.h"
#include "gui/home/esp_widget.h"
#include "gui/theme/theme.h"
#include "stand_in_ping.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "url_catcher.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTest>

using namespace zemtal;

Q_DECLARE_METATYPE(std::optional<zemtal::TerminalDelivery>)

namespace {

QColor pixel(QWidget *widget, QPoint point) {
    return widget->grab().toImage().pixelColor(point);
}

// A point inside the chip's frame, and one inside the terminal's screen (the middle of the
// face drawn on it), in tile coordinates.
const QPoint onChip{55, 25};
const QPoint onScreen{70, 48};
const QColor screenBlue{0x1B, 0x6F, 0xB3};

const QByteArray timeouts = "PING 127.0.0.1 56(84) bytes of data.\n\n"
                            "--- 127.0.0.1 ping statistics ---\n"
                            "5 packets transmitted, 0 received, 100% packet loss\n";

Device terminalAt(const QString &address) {
    return {3, address, QStringLiteral("Entrada")};
}

// Two tiles side by side in a shown window. The program keeps what it learnt of each address
// for its whole life: each test takes addresses of its own.
struct TwoTiles {
    QWidget window;
    QPointer<EspWidget> door;
    QPointer<HikvisionWidget> terminal;

    explicit TwoTiles(const QString &doorAddress = QStringLiteral("127.0.0.2"),
                      const QString &terminalAddress = QStringLiteral("127.0.0.3"))
        : door(new EspWidget(QStringLiteral("Torno"), doorAddress))
        , terminal(new HikvisionWidget(terminalAt(terminalAddress))) {
        auto *row = new QHBoxLayout(&window);
        row->addWidget(door);
        row->addWidget(terminal);
        window.show();
    }
};

// The lines under a tile's picture after its name and address.
QStringList stateLines(const DeviceTile *tile) {
    return tile->lineTexts().mid(2);
}

QString sinceLine(const QString &address) {
    const auto known = ReachabilityRecord::instance().lastKnown(address);
    return known ? unreachableSinceText(known->since, QDateTime::currentDateTime()) : QString();
}

enum class Known { Nothing, Reachable, Unreachable };

} // namespace

class TestDeviceTiles : public QObject {
    Q_OBJECT

private slots:
    void tileShowsWhatIsKnownAtOnceUntilItsOwnCheckAnswers_data();
    void tileShowsWhatIsKnownAtOnceUntilItsOwnCheckAnswers();
    void unreachableSinceSaysTheDayWhenNotToday_data();
    void unreachableSinceSaysTheDayWhenNotToday();
    void terminalTileTellsWhereItsChangesStand_data();
    void terminalTileTellsWhereItsChangesStand();
    void tooltipHoldsTheWholeNameAndAddress();
    void removedTileStartsNoMoreChecks();
    void answerAfterRemovalDrawsNothing();
    void tilesRemovedBeforeTheirTurnStartNoPing();
    void clickOpensTheDevicesOwnPage_data();
    void clickOpensTheDevicesOwnPage();
};

void TestDeviceTiles::tileShowsWhatIsKnownAtOnceUntilItsOwnCheckAnswers_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<Known>("known");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QStringList>("before"); // "since": the unreachable device's since line
    QTest::addColumn<QStringList>("after");
    const QStringList checking{QStringLiteral("Comprobando…")};
    const QStringList since{QStringLiteral("since")};
    QTest::newRow("nothing known, answers")
        << "127.0.2.1" << Known::Nothing << true << checking << QStringList();
    QTest::newRow("nothing known, silent")
        << "127.0.2.2" << Known::Nothing << false << checking << since;
    QTest::newRow("was reachable, still is")
        << "127.0.2.3" << Known::Reachable << true << checking << QStringList();
    QTest::newRow("was reachable, now silent")
        << "127.0.2.4" << Known::Reachable << false << checking << since;
    QTest::newRow("was unreachable, answers now")
        << "127.0.2.5" << Known::Unreachable << true << since << QStringList();
    QTest::newRow("was unreachable, still is")
        << "127.0.2.6" << Known::Unreachable << false << since << since;
}

void TestDeviceTiles::tileShowsWhatIsKnownAtOnceUntilItsOwnCheckAnswers() {
    QFETCH(QString, address);
    QFETCH(Known, known);
    QFETCH(bool, answers);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    const QString doorAddress = address + QStringLiteral("0");
    if (known != Known::Nothing) {
        ReachabilityRecord::instance().record(address, known == Known::Reachable);
        ReachabilityRecord::instance().record(doorAddress, known == Known::Reachable);
    }
    const auto sinceBefore = ReachabilityRecord::instance().lastKnown(address);
    const auto lines = [&](QStringList expected) {
        expected.replaceInStrings(QStringLiteral("since"), sinceLine(address));
        return expected;
    };
    test::StandInPing ping;
    ping.setOutput(answers ? test::linuxReplies() : timeouts);
    ping.hold();
    TwoTiles tiles(doorAddress, address);
    QTRY_COMPARE(ping.runs().size(), 2);

    // At once, before any check of its own has answered: what was known, marked as old.
    const bool wasOnline = known == Known::Reachable;
    QCOMPARE(tiles.terminal->isOnline(), wasOnline);
    QVERIFY(!tiles.terminal->isConfirmed());
    QCOMPARE(stateLines(tiles.terminal), lines(before));
    QCOMPARE(stateLines(tiles.door), lines(before));
    QCOMPARE(pixel(tiles.door, onChip), wasOnline ? theme::text : theme::dim);
    QCOMPARE(pixel(tiles.terminal, onScreen), wasOnline ? screenBlue : theme::page);

    ping.release();
    QTRY_VERIFY(tiles.terminal->isConfirmed());
    QTRY_VERIFY(tiles.door->isConfirmed());
    QCOMPARE(tiles.terminal->isOnline(), answers);
    QCOMPARE(stateLines(tiles.terminal), lines(after));
    QCOMPARE(pixel(tiles.door, onChip), answers ? theme::text : theme::dim);
    QCOMPARE(pixel(tiles.terminal, onScreen), answers ? screenBlue : theme::page);
    // A device that stays unreachable stays so since it was first found so.
    if (known == Known::Unreachable && !answers)
        QCOMPARE(ReachabilityRecord::instance().lastKnown(address)->since, sinceBefore->since);
}

void TestDeviceTiles::unreachableSinceSaysTheDayWhenNotToday_data() {
    QTest::addColumn<QDateTime>("since");
    QTest::addColumn<QString>("line");
    const QDate today(2027, 1, 4);
    QTest::newRow("today") << QDateTime(today, QTime(10, 42)) << "Sin conexión desde las 10:42";
    QTest::newRow("this morning, early")
        << QDateTime(today, QTime(0, 5)) << "Sin conexión desde las 00:05";
    QTest::newRow("yesterday") << QDateTime(today.addDays(-1), QTime(23, 59))
                               << "Sin conexión desde el 3/1 a las 23:59";
    QTest::newRow("last year") << QDateTime(QDate(2026, 12, 24), QTime(9, 0))
                               << "Sin conexión desde el 24/12 a las 09:00";
}

void TestDeviceTiles::unreachableSinceSaysTheDayWhenNotToday() {
    QFETCH(QDateTime, since);
    QFETCH(QString, line);
    QCOMPARE(unreachableSinceText(since, QDateTime(QDate(2027, 1, 4), QTime(17, 0))), line);
}

void TestDeviceTiles::terminalTileTellsWhereItsChangesStand_data() {
    using Refill = TerminalDelivery::Refill;
    QTest::addColumn<std::optional<TerminalDelivery>>("delivery");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QColor>("lastColour");
    QTest::newRow("no count given")
        << std::optional<TerminalDelivery>() << QStringList() << QColor();
    QTest::newRow("nothing pending")
        << std::optional(TerminalDelivery{}) << QStringList{"Sincronizado"} << theme::success;
    QTest::newRow("one pending") << std::optional(TerminalDelivery{.pending = 1})
                                 << QStringList{"1 pendiente(s)"} << theme::accent;
    QTest::newRow("refused three, while it answers")
        << std::optional(TerminalDelivery{.pending = 3, .refused = 3})
        << QStringList{"3 pendiente(s)", "Con errores: rechazó 3 cambios"} << theme::danger;
    QTest::newRow("refused one") << std::optional(TerminalDelivery{.pending = 1, .refused = 1})
                                 << QStringList{"1 pendiente(s)", "Con errores: rechazó 1 cambio"}
                                 << theme::danger;
    QTest::newRow("left behind by a 500")
        << std::optional(TerminalDelivery{
               .pending = 2, .leftBehind = LeftBehind::Why::Refused, .leftBehindStatus = 500})
        << QStringList{"2 pendiente(s)", "Con errores: falló con el estado 500"} << theme::danger;
    QTest::newRow("did not answer in time")
        << std::optional(
               TerminalDelivery{.pending = 2, .leftBehind = LeftBehind::Why::TerminalSilent})
        << QStringList{"2 pendiente(s)", "Con errores: no respondió a tiempo"} << theme::danger;
    QTest::newRow("refill left unfinished, nothing in the journal")
        << std::optional(TerminalDelivery{.refill = Refill{28, 300, false}})
        << QStringList{"Recarga sin terminar: 28 de 300"} << theme::accent;
    QTest::newRow("refill going on, one pending")
        << std::optional(TerminalDelivery{.pending = 1, .refill = Refill{5, 300, true}})
        << QStringList{"1 pendiente(s)", "Recargando: 5 de 300"} << theme::accent;
}

void TestDeviceTiles::terminalTileTellsWhereItsChangesStand() {
    QFETCH(std::optional<TerminalDelivery>, delivery);
    QFETCH(QStringList, lines);
    QFETCH(QColor, lastColour);
    const QString address = QStringLiteral("127.0.3.1");
    ReachabilityRecord::instance().record(address, true);
    HikvisionWidget tile(terminalAt(address), delivery);
    tile.resize(tile.sizeHint());

    // Reachable as far as is known, being checked: the delivery's lines follow.
    QCOMPARE(stateLines(&tile), QStringList{"Comprobando…"} + lines);
    QCOMPARE(tile.toolTip().split(QLatin1Char('\n')).mid(3), lines);
    if (!lines.isEmpty()) {
        // The last line is drawn in its colour (near enough, for the text is smoothed) along
        // the tile's foot.
        const QImage picture = tile.grab().toImage();
        const auto near = [&lastColour](QColor colour) {
            return qAbs(colour.red() - lastColour.red()) +
                       qAbs(colour.green() - lastColour.green()) +
                       qAbs(colour.blue() - lastColour.blue()) <
                   40;
        };
        bool found = false;
        for (int y = picture.height() - 20; y < picture.height() && !found; ++y)
            for (int x = 0; x < picture.width() && !found; ++x)
                found = near(picture.pixelColor(x, y));
        QVERIFY(found);
    }
    // A later delivery replaces the lines on the same tile.
    tile.setDelivery(TerminalDelivery{});
    QCOMPARE(stateLines(&tile), (QStringList{"Comprobando…", "Sincronizado"}));
}

void TestDeviceTiles::tooltipHoldsTheWholeNameAndAddress() {
    const QString name = QStringLiteral("Puerta de emergencia del estacionamiento");
    EspWidget door(name, QStringLiteral("192.168.100.200"));
    HikvisionWidget terminal(Device{9, QStringLiteral("192.168.100.201"), name});
    for (const DeviceTile *tile :
         {static_cast<DeviceTile *>(&door), static_cast<DeviceTile *>(&terminal)}) {
        const QStringList tip = tile->toolTip().split(QLatin1Char('\n'));
        QCOMPARE(tip.mid(0, 2), tile->lineTexts().mid(0, 2));
        QCOMPARE(tip.at(0), name);
    }
    QCOMPARE(door.toolTip().split(QLatin1Char('\n')).at(1), QStringLiteral("192.168.100.200"));
}

void TestDeviceTiles::removedTileStartsNoMoreChecks() {
    test::StandInPing ping;
    ping.setOutput(test::linuxReplies());
    TwoTiles tiles;
    QTRY_COMPARE(ping.runsFor(QStringLiteral("127.0.0.2")), 1);
    QTRY_COMPARE(ping.runsFor(QStringLiteral("127.0.0.3")), 1);

    // Left in place, the terminal would be checked again long before the door controller.
    tiles.terminal->setCheckPeriod(std::chrono::milliseconds(50));
    tiles.door->setCheckPeriod(std::chrono::milliseconds(400));
    delete tiles.terminal;
    QTRY_COMPARE(ping.runsFor(QStringLiteral("127.0.0.2")), 2);
    QCOMPARE(ping.runsFor(QStringLiteral("127.0.0.3")), 1);
}

void TestDeviceTiles::answerAfterRemovalDrawsNothing() {
    test::StandInPing ping;
    ping.setOutput(test::linuxReplies());
    ping.hold(QStringLiteral("127.0.0.2"));
    ping.hold(QStringLiteral("127.0.0.3"));
    TwoTiles tiles;
    QTRY_COMPARE(ping.runs().size(), 2);

    delete tiles.terminal;
    ping.release(QStringLiteral("127.0.0.3"));
    QTRY_COMPARE(ping.finishedRuns(), 1);
    // The removed tile's answer comes first; the tile that stays still takes its own.
    ping.release(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY(tiles.door->isConfirmed());
    QVERIFY(tiles.terminal.isNull());
}

void TestDeviceTiles::tilesRemovedBeforeTheirTurnStartNoPing() {
    test::StandInPing ping;
    ping.setOutput(test::linuxReplies());
    {
        // A page of tiles shown and left at once: their pings take turns, one per pass of
        // the event loop, so all but the first are still waiting when the page goes.
        QWidget page;
        auto *row = new QHBoxLayout(&page);
        for (int i = 1; i <= 20; ++i)
            row->addWidget(
                new EspWidget(QStringLiteral("Puerta"), QStringLiteral("127.0.1.%1").arg(i)));
        page.show();
    }
    // Turns are taken in order: once a later tile's ping has started, no earlier one can.
    EspWidget later(QStringLiteral("Torno"), QStringLiteral("127.0.0.2"));
    later.show();
    QTRY_COMPARE(ping.runsFor(QStringLiteral("127.0.0.2")), 1);
    for (int i = 2; i <= 20; ++i)
        QCOMPARE(ping.runsFor(QStringLiteral("127.0.1.%1").arg(i)), 0);
}

void TestDeviceTiles::clickOpensTheDevicesOwnPage_data() {
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QString>("failure");
    QTest::newRow("door controller") << false << "Error al abrir la vista de clientes";
    QTest::newRow("terminal") << true << "Error al abrir la vista administrativa";
}

void TestDeviceTiles::clickOpensTheDevicesOwnPage() {
    QFETCH(bool, terminal);
    QFETCH(QString, failure);
    test::StandInPing ping;
    const QString address = QStringLiteral("127.0.0.9");
    std::unique_ptr<DeviceTile> tile;
    if (terminal)
        tile = std::make_unique<HikvisionWidget>(terminalAt(address));
    else
        tile = std::make_unique<EspWidget>(QStringLiteral("Torno"), address);
    tile->show();
    test::ToastRecorder toasts;
    {
        test::UrlCatcher browser(QStringLiteral("http"));
        QTest::mouseClick(tile.get(), Qt::LeftButton);
        QTRY_COMPARE(browser.urls, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.9"))});
    }
    // Without a handler, the offscreen platform opens nothing and says so.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        return;
    QTest::mouseClick(tile.get(), Qt::LeftButton);
    QTRY_COMPARE(toasts.entries(), QList<test::ToastRecorder::Entry>{test::error(failure)});
}

ZEMTAL_TEST_MAIN(TestDeviceTiles)
#include "tst_device_tiles.moc"
