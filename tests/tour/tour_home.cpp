// The home page with a few devices (some answering, some not), its hover looks, the
// validator marked active, a configuration that cannot be read, and the synchronisation
// page's terminal panel with pending counts, failed deliveries, an unfinished refill, a
// terminal unreachable since a given time and one still being checked.
#include "tour.h"

#include "core/journal/sync_run.h"
#include "core/validator/validator_life.h"
#include "gui/common/device_tile.h"
#include "gui/common/hikvisions_status.h"
#include "gui/home/power_button.h"
#include "gui/home/view_button.h"
#include "gui/shell/my_app.h"
#include "gui/theme/theme.h"
#include "scripted_validator.h"
#include "stand_in_ping.h"
#include "test_home.h"
#include "validator_port.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QEnterEvent>
#include <QVBoxLayout>

namespace zemtal::tour {
namespace {

const QByteArray configuration = R"({
  "gymUrl": "https://fitzone.zemtal.com/",
  "doors": [
    {"id": 11, "ip": "127.0.0.11", "name": "Torno principal"},
    {"id": 12, "ip": "127.0.0.12", "name": "Puerta trasera"},
    {"id": 13, "ip": "127.0.0.13", "name": "Puerta de emergencia del estacionamiento"}
  ],
  "hikvisionDevices": [
    {"id": 21, "ip": "127.0.0.21", "name": "Entrada"},
    {"id": 22, "ip": "127.0.0.22", "name": "Salida"},
    {"id": 23, "ip": "127.0.0.23", "name": "Recepción"},
    {"id": 24, "ip": "127.0.0.24", "name": "Piscina"},
    {"id": 25, "ip": "127.0.0.25", "name": "Gimnasio planta alta"},
    {"id": 26, "ip": "127.0.0.26", "name": "Vestuarios"}
  ]
})";

const QByteArray timeouts = "Pinging 127.0.0.12 with 32 bytes of data:\r\n"
                            "Request timed out.\r\nRequest timed out.\r\n";

// Waits (10 s at most) until this many tiles have had their own first answer.
QCoro::Task<> waitForAnswers(QWidget *page, int expected) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int answered = 0;
        for (const DeviceTile *tile : page->findChildren<DeviceTile *>())
            answered += tile->isConfirmed() ? 1 : 0;
        if (answered >= expected)
            co_return;
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
}

void pointAt(QWidget *widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent enter(centre, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &enter);
}

QCoro::Task<> homePage(Camera &camera, const test::TestHome &home) {
    test::StandInPing ping;
    ping.setOutput("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.04 ms\n");
    ping.setOutputFor(QStringLiteral("127.0.0.12"), timeouts);
    ping.setOutputFor(QStringLiteral("127.0.0.22"), timeouts);
    home.writeWorkFile(QStringLiteral("config.json"), configuration);

    MyApp window;
    co_await open(window);
    co_await waitForAnswers(&window, 9);
    co_await camera.snap(&window, QStringLiteral("20-home-devices"));

    pointAt(window.findChildren<DeviceTile *>().value(0));
    pointAt(window.findChild<PowerButton *>());
    pointAt(window.findChildren<ViewButton *>().value(1));
    co_await camera.snap(&window, QStringLiteral("21-home-hover"));

    ValidatorLife &life = ValidatorLife::instance();
    life.enter(ValidatorState::Running);
    co_await camera.snap(&window, QStringLiteral("22-home-validator-active"));

    // Nothing answers on this program's port: the checks find the validator gone.
    test::useOwnValidatorPort();
    watchTimings() = {.checkEvery = std::chrono::milliseconds(100),
                      .checkLimit = std::chrono::milliseconds(300)};
    life.enter(ValidatorState::Running);
    co_await qCoro(&life, &ValidatorLife::stoppedByItself);
    co_await QCoro::sleepFor(std::chrono::milliseconds(900)); // the bar slides in
    co_await camera.snap(&window, QStringLiteral("22-home-validator-stopped-by-itself"));

    {
        // Another Windows account's validator answers; held, so no check finds it gone.
        const ValidatorLife::Hold held;
        life.enterForeign(QStringLiteral("C:/Users/Caja/Documents/ZemtalAccessControl"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(900)); // the bar slides in
        co_await camera.snap(&window, QStringLiteral("22-home-validator-of-another-account"));
    }
    life.enter(ValidatorState::Stopped);
    watchTimings() = {};
}

QCoro::Task<> failedConfiguration(Camera &camera, const test::TestHome &home) {
    test::StandInPing ping;
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"doors": [{"id": "11", "ip": "127.0.0.11", "name": "Torno"}]})");
    MyApp window;
    co_await open(window);
    co_await camera.snap(&window, QStringLiteral("23-home-failed-configuration"));
}

QCoro::Task<> syncPanel(Camera &camera, const test::TestHome &home) {
    test::StandInPing ping;
    ping.setOutput("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.04 ms\n");
    ping.setOutputFor(QStringLiteral("127.0.0.22"), timeouts);
    home.writeWorkFile(QStringLiteral("config.json"), configuration);
    // Three entries: one signed by Entrada (21) and Salida (22), one by Entrada, one by none.
    home.writeWorkFile(
        QStringLiteral("hikvision/sync.json"),
        R"([{"action":"Add","syncedDevices":[21,22,23,24,25,26],"userId":"1","userName":"Ana"},)"
        R"({"action":"Delete","syncedDevices":[21,23,24,25,26],"userId":"2","userName":"Luis"},)"
        R"({"action":"Add","syncedDevices":[21,24,26],"userId":"3","userName":"Eva"}])");
    // Recepción (23) answers 500 and Gimnasio planta alta (25) refuses: a run leaves them behind.
    test::useOwnValidatorPort();
    test::ScriptedValidator validator;
    validator.answerOthers(test::ScriptedValidator::json("{}"));
    validator.answer("POST /hikvision/devices/23/customer",
                     test::ScriptedValidator::json(R"({"message":"Internal"})", 500));
    validator.answer("POST /hikvision/devices/25/customer",
                     test::ScriptedValidator::json(R"({"message":"Customer not found"})", 404));
    validator.answer("DELETE /hikvision/devices/22/customer/2",
                     test::ScriptedValidator::json(R"({"message":"Internal"})", 500));
    SyncRun &run = SyncRun::instance();
    run.setPauseBeforeFirstRequest(std::chrono::milliseconds(0));
    run.start();
    co_await until([&run] { return !run.running(); }, "the run");
    // A refill of Piscina (24) cancelled at 28 of 300.
    home.writeWorkFile(QStringLiteral("hikvision/refill.json"),
                       R"({"terminal":{"id":24,"ip":"127.0.0.24","name":"Piscina"},)"
                       R"("lastSentId":"28","sent":28,"total":300})");
    // Vestuarios (26) has not answered its first ping yet.
    ping.hold(QStringLiteral("127.0.0.26"));

    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, theme::page);
    page.setPalette(palette);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(32, 32, 32, 32);
    column->addWidget(new HikvisionsStatus(HikvisionsStatus::Place::SyncPage, &page));
    page.resize(864, 700);
    page.show();
    co_await waitForAnswers(&page, 5);
    page.resize(864, 620);
    co_await camera.snap(&page, QStringLiteral("24-sync-panel-counts"));
    ping.release();
}

const Registration homeRegistration{"20-home", &homePage};
const Registration failedRegistration{"21-home-failed-configuration", &failedConfiguration};
const Registration syncPanelRegistration{"22-sync-panel", &syncPanel};

} // namespace
} // namespace zemtal::tour
