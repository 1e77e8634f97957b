// The synchronisation page: loading, nothing pending, pending, a run going on with its
// progress, and the line left by a run that stopped on an error.
#include "tour.h"

#include "screens/main_screen.h"
#include "screens/my_app.h"
#include "screens/sync_run.h"
#include "test_home.h"
#include "validator_sim.h"

#include <QCoroTimer>
#include <QPushButton>

namespace zemtal::tour {
namespace {

QCoro::Task<> sync(Camera &camera, const test::TestHome &home) {
    MyApp window;
    co_await open(window);

    window.mainScreen()->onItemSelected(Page::Sync);
    // The journal is read once the page is on screen: grab it before that.
    window.grab().save(camera.folder().filePath(QStringLiteral("50-sync-loading.png")));
    co_await camera.snap(&window, QStringLiteral("51-sync-nothing-pending"));

    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
    home.writeWorkFile(
        QStringLiteral("hikvision/sync.json"),
        R"([{"action":"Add","syncedDevices":[1],"userId":"1234","userName":"Ana Pérez"},)"
        R"({"action":"Delete","syncedDevices":[],"userId":"88","userName":"Luis Gómez"}])");
    window.mainScreen()->onItemSelected(Page::Home);
    window.mainScreen()->onItemSelected(Page::Sync);
    co_await camera.snap(&window, QStringLiteral("52-sync-pending"));

    // A slow stand-in whose second terminal fails: the run shows its progress, then names
    // the terminal it left behind.
    test::SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("3000"),
                                        QStringLiteral("--failing-terminal"), QStringLiteral("2")});
    auto &run = SyncRun::instance();
    window.findChild<QPushButton *>(QStringLiteral("syncButton"))->click();
    co_await camera.snap(&window, QStringLiteral("53-sync-synchronising"));
    for (int wait = 0; wait < 200 && run.running() && run.progress().terminal.isEmpty(); ++wait)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_await camera.snap(&window, QStringLiteral("54-sync-progress"));

    for (int wait = 0; wait < 600 && run.running(); ++wait)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_await camera.snap(&window, QStringLiteral("55-sync-after-error"));
}

const Registration registration{"50-sync", &sync};

} // namespace
} // namespace zemtal::tour
