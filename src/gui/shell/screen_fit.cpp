#include "gui/shell/screen_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace zemtal {

namespace {

// How long the window must stay still after a change before it is fitted.
constexpr auto stillFor = std::chrono::milliseconds(300);

// The window's frame (title bar and borders) as the platform draws it; nothing before it knows.
QMargins frameMargins(const QWidget *window) {
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

void shrinkIntoScreen(QWidget *window) {
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size().shrunkBy(frameMargins(window));
    const QSize size = window->size().boundedTo(room);
    if (size != window->size())
        window->resize(size);
}

void fitIntoScreen(QWidget *window) {
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    shrinkIntoScreen(window); // the frame may be known only now
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QPoint inside(
        qBound(available.left(), frame.left(), available.right() + 1 - frame.width()),
        qBound(available.top(), frame.top(), available.bottom() + 1 - frame.height()));
    if (inside != frame.topLeft())
        window->move(inside);
}

ScreenFit::ScreenFit(QWidget *window)
    : QObject(window)
    , _window(window) {
    _settled.setSingleShot(true);
    _settled.setInterval(stillFor);
    _settled.callOnTimeout(this, [this] {
        _due = false;
        fitIntoScreen(_window);
    });
    window->installEventFilter(this);
    if (QWindow *handle = window->windowHandle())
        connect(handle, &QWindow::screenChanged, this, &ScreenFit::followScreen);
    followScreen(window->screen());
    _due = false; // fitted at start already
    _settled.stop();
}

void ScreenFit::followScreen(QScreen *screen) {
    if (_screen)
        disconnect(_screen, nullptr, this, nullptr);
    _screen = screen;
    if (screen)
        connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            _due = true;
            _settled.start();
        });
    _due = true;
    _settled.start();
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event) {
    // Still moving: wait until it stays put.
    if (watched == _window && event->type() == QEvent::Move && _due)
        _settled.start();
    return QObject::eventFilter(watched, event);
}

} // namespace zemtal
