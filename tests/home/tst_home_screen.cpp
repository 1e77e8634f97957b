// The home page: its parts in order, the first row of terminals in sight on a short page, and
// the web-view buttons refusing while the validator is inactive and opening the stand-in's
// views once it is active.
#include "gui/common/hikvision_widget.h"
#include "gui/common/hikvisions_status.h"
#include "gui/home/esp_widget.h"
#include "gui/home/home_screen.h"
#include "gui/home/power_button.h"
#include "gui/home/view_button.h"
#include "running_validator_mark.h"
#include "stand_in_ping.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "url_catcher.h"
#include "validator_port.h"
#include "validator_sim.h"

#include <QTest>

using namespace zemtal;
using namespace zemtal::test;

namespace {

ViewButton *viewButton(QWidget *page, const QString &label) {
    return page->findChild<ViewButton *>(QStringLiteral("viewButton:") + label);
}

const QString adminView = QStringLiteral("Vista de Administradores");
const QString clientsView = QStringLiteral("Vista de Clientes");

} // namespace

class TestHomeScreen : public QObject {
    Q_OBJECT

private slots:
    void init() { ValidatorLife::instance().enter(ValidatorState::Stopped); }
    void cleanup() { ValidatorLife::instance().enter(ValidatorState::Stopped); }
    void showsButtonsAboveDoorsAboveTerminals();
    void firstRowOfTerminalsShowsWithoutScrolling_data();
    void firstRowOfTerminalsShowsWithoutScrolling();
    void viewButtonsRefuseWhileValidatorInactive();
    void viewButtonsOpenTheValidatorsViews();
};

void TestHomeScreen::showsButtonsAboveDoorsAboveTerminals() {
    TestHome home;
    StandInPing ping;
    HomeScreen page;
    page.resize(1000, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    const auto top = [&](QWidget *widget) { return widget->mapTo(&page, QPoint()).y(); };
    auto *power = page.findChild<PowerButton *>();
    auto *admin = viewButton(&page, adminView);
    auto *clients = viewButton(&page, clientsView);
    auto *doors = page.findChild<EspsStatus *>();
    auto *terminals = page.findChild<HikvisionsStatus *>();
    QVERIFY(power && admin && clients && doors && terminals);
    QVERIFY(power->mapTo(&page, QPoint()).x() < admin->mapTo(&page, QPoint()).x());
    QVERIFY(top(admin) < top(clients));
    QVERIFY(top(clients) + clients->height() < top(doors));
    QVERIFY(top(power) + power->height() < top(doors));
    QVERIFY(top(doors) + doors->height() < top(terminals));
}

void TestHomeScreen::firstRowOfTerminalsShowsWithoutScrolling_data() {
    QTest::addColumn<QSize>("size"); // of the page, in logical pixels
    QTest::addColumn<bool>("compact");
    QTest::newRow("the window's designed size") << QSize(1000, 760) << false;
    // 1366 x 768 at 150 %: 910 x 512, less the window's header.
    QTest::newRow("1366 x 768 at 150 %") << QSize(909, 455) << true;
    // On Windows, less a 40-pixel taskbar and the window's own title bar.
    QTest::newRow("1366 x 768 at 150 %, taskbar and title bar") << QSize(909, 386) << true;
}

void TestHomeScreen::firstRowOfTerminalsShowsWithoutScrolling() {
    QFETCH(QSize, size);
    QFETCH(bool, compact);
    TestHome home;
    // Long names, and a door that doesn't answer: its tile says since when, in two lines.
    home.writeWorkFile(QStringLiteral("config.json"), R"({"doors": [
        {"id": 1, "ip": "127.0.5.1", "name": "Torno principal"},
        {"id": 2, "ip": "127.0.5.2", "name": "Puerta de emergencia del estacionamiento"}],
      "hikvisionDevices": [
        {"id": 3, "ip": "127.0.5.3", "name": "Entrada"}, {"id": 4, "ip": "127.0.5.4", "name": "Salida"},
        {"id": 5, "ip": "127.0.5.5", "name": "Gimnasio planta alta"},
        {"id": 6, "ip": "127.0.5.6", "name": "Piscina"}, {"id": 7, "ip": "127.0.5.7", "name": "Spa"}]})");
    StandInPing ping;
    ping.setOutput(linuxReplies());
    ping.setOutputFor(QStringLiteral("127.0.5.2"), "Request timed out.\r\n");
    HomeScreen page;
    page.resize(size);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_COMPARE(page.findChildren<HikvisionWidget *>().size(), 5);
    auto *door = page.findChild<EspWidget *>(QStringLiteral("espWidget:127.0.5.2"));
    QTRY_VERIFY(door && door->isConfirmed());
    auto *first = page.findChild<HikvisionWidget *>(QStringLiteral("hikvisionWidget:127.0.5.3"));
    QTRY_VERIFY(first->delivery());

    QCOMPARE(page.isCompact(), compact);
    QTRY_VERIFY(first->mapTo(page.viewport(), QPoint(0, first->height())).y() <=
                page.viewport()->height());
}

void TestHomeScreen::viewButtonsRefuseWhileValidatorInactive() {
    TestHome home;
    StandInPing ping;
    ToastRecorder toasts;
    UrlCatcher browser(QStringLiteral("http"));
    HomeScreen page;
    page.show();

    QTest::mouseClick(viewButton(&page, adminView), Qt::LeftButton);
    QTest::mouseClick(viewButton(&page, clientsView), Qt::LeftButton);
    QTRY_COMPARE(toasts.entries().size(), 2);
    QCOMPARE(toasts.entries(), (QList<ToastRecorder::Entry>{error("El validador está inactivo"),
                                                            error("El validador está inactivo")}));
    QVERIFY(browser.urls.isEmpty());
}

void TestHomeScreen::viewButtonsOpenTheValidatorsViews() {
    TestHome home;
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"gymUrl": "https://fitzone.zemtal.com/"})");
    SimulatedValidator sim;
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    StandInPing ping;
    UrlCatcher browser(QStringLiteral("http"));
    const RunningValidatorMark running;
    HomeScreen page;
    page.show();

    QTest::mouseClick(viewButton(&page, adminView), Qt::LeftButton);
    QTRY_COMPARE(browser.urls.size(), 1);
    QTest::mouseClick(viewButton(&page, clientsView), Qt::LeftButton);
    QTRY_COMPARE(browser.urls.size(), 2);
    const QString validator = QStringLiteral("http://localhost:%1").arg(ownValidatorPort());
    QCOMPARE(browser.urls,
             (QList<QUrl>{QUrl(validator + QStringLiteral("/admin?ip=localhost&gym=fitzone")),
                          QUrl(validator + QStringLiteral("/clients?ip=localhost&gym=fitzone"))}));
}

ZEMTAL_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
