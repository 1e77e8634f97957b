// The update page at rest, while a download is on its way, and after a failure.
#include "tour.h"
#include "update_server.h"

#include "core/platform/platform.h"
#include "core/update/validator_update.h"
#include "core/validator/validator_life.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/my_app.h"

namespace zemtal::tour {
namespace {

QCoro::Task<> update(Camera &camera, const test::TestHome &) {
    MyApp window;
    co_await open(window);
    window.mainScreen()->onItemSelected(Page::Update);
    co_await camera.snap(&window, QStringLiteral("60-update-idle"));

    // The page follows the application's one update; show it part-way through a download: the
    // server sends half the build and holds the rest back. The signature need only be well
    // formed, as the update never gets as far as checking it.
    ValidatorUpdate &update = ValidatorUpdate::instance();
    {
        test::UpdateServer server;
        const QString build = platform::updateDownloadPath();
        server.answer(build + QStringLiteral(".sig"),
                      test::Answer::ok("release 1\n" + QByteArray(128, '0') + "\n"));
        server.answer(build,
                      test::Answer::ok(QByteArray(100'000, 'x'), test::Delivery::HeldMidway));
        update.update(server.source(QByteArray(64, '0')));
        co_await until([&update] { return update.progress().share >= 0.5; }, "half the build");
        co_await camera.snap(&window, QStringLiteral("61-update-downloading"));
    }
    // The server gone, the download breaks off.
    co_await until([&update] { return !update.running(); }, "the download cut short");

    // The update server could not be reached; the validator it would have replaced runs on.
    ValidatorLife::instance().enter(ValidatorState::Running);
    UpdateSource unreachable{
        QUrl(QStringLiteral("https://127.0.0.1:%1/validator/build").arg(test::closedPort())),
        QByteArray(64, '0'),
        {}};
    co_await update.update(std::move(unreachable));
    co_await camera.snap(&window, QStringLiteral("62-update-failed"));
    ValidatorLife::instance().enter(ValidatorState::Stopped);
}

const Registration registration{"60-update", &update};

} // namespace
} // namespace zemtal::tour
