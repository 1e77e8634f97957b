// The window as it opens, the loading overlay, and both kinds of notification.
#include "tour.h"

#include "core/support/unfinished_work.h"
#include "core/validator/loading_hold.h"
#include "gui/kit/toast.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/my_app.h"

#include <QApplication>
#include <QCoroTimer>
#include <QTest>

namespace zemtal::tour {
namespace {

QCoro::Task<> shell(Camera &camera, const test::TestHome &) {
    MyApp window;
    co_await open(window);
    co_await camera.snap(&window, QStringLiteral("10-window-home"));

    window.mainScreen()->onItemSelected(Page::Update);
    co_await camera.snap(&window, QStringLiteral("11-window-update-selected"));
    window.mainScreen()->onItemSelected(Page::Home);

    {
        const LoadingHold loading;
        co_await camera.snap(&window, QStringLiteral("12-loading-overlay"));
    }

    showToast(&window, QStringLiteral("Iniciando validador"));
    co_await QCoro::sleepFor(std::chrono::milliseconds(700));
    showErrorToast(&window, QStringLiteral("Error al iniciar el validador, intente actualizarlo"));
    co_await QCoro::sleepFor(std::chrono::milliseconds(900));
    co_await camera.snap(&window, QStringLiteral("13-notifications"));

    // By keyboard: the control that Tab reaches shows its ring.
    QApplication::setActiveWindow(&window);
    const auto tab = [&window](int times) {
        for (int step = 0; step < times; ++step)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                            Qt::Key_Tab);
    };
    tab(1);
    co_await camera.snap(&window, QStringLiteral("14-keyboard-header-entry"));
    tab(2);
    co_await camera.snap(&window, QStringLiteral("15-keyboard-options-button"));
    tab(2);
    co_await camera.snap(&window, QStringLiteral("16-keyboard-power-button"));

    // Closed while a customer change is unfinished, the window waits for it.
    {
        const UnfinishedWork::Hold change;
        window.close();
        co_await camera.snap(&window, QStringLiteral("17-closing-saves-changes"));
    }
}

const Registration registration{"10-shell", &shell};

} // namespace
} // namespace zemtal::tour
