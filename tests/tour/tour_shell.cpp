// The window as it opens, the loading overlay, and both kinds of notification.
#include "tour.h"

#include "screens/main_screen.h"
#include "screens/my_app.h"
#include "states/app_state.h"
#include "ui/toast.h"

#include <QCoroTimer>

namespace zemtal::tour {
namespace {

QCoro::Task<> shell(Camera &camera, const test::TestHome &) {
    MyApp window;
    co_await open(window);
    co_await camera.snap(&window, QStringLiteral("10-window-home"));

    window.mainScreen()->onItemSelected(Page::Update);
    co_await camera.snap(&window, QStringLiteral("11-window-update-selected"));
    window.mainScreen()->onItemSelected(Page::Home);

    appState().isLoading.set(true);
    co_await camera.snap(&window, QStringLiteral("12-loading-overlay"));
    appState().isLoading.set(false);

    showToast(&window, QStringLiteral("Iniciando validador"));
    co_await QCoro::sleepFor(std::chrono::milliseconds(700));
    showErrorToast(&window, QStringLiteral("Error al iniciar el validador, intente actualizarlo"));
    co_await QCoro::sleepFor(std::chrono::milliseconds(900));
    co_await camera.snap(&window, QStringLiteral("13-notifications"));
}

const Registration registration{"10-shell", &shell};

} // namespace
} // namespace zemtal::tour
