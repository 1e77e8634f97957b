#include "gui/shell/shutdown_hold.h"

#include "core/platform/platform.h"
#include "core/support/unfinished_work.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

namespace zemtal {

ShutdownHold::ShutdownHold(QWidget *window)
    : QObject(window)
    , _window(window) {
    UnfinishedWork &work = UnfinishedWork::instance();
    connect(&work, &UnfinishedWork::began, this, &ShutdownHold::hold);
    connect(&work, &UnfinishedWork::allDone, this, &ShutdownHold::letGo);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &ShutdownHold::sessionEnding);
    if (work.any())
        hold();
}

void ShutdownHold::hold() {
    // Asked for the native window as it is now: setting flags before it is shown makes another.
    _heldFor = quintptr(_window->winId());
    platform::askToHoldShutdown(_heldFor, shutdownHoldReason);
}

void ShutdownHold::letGo() {
    if (_heldFor == 0)
        return;
    platform::letShutdownGo(_heldFor);
    _heldFor = 0;
}

void ShutdownHold::sessionEnding(QSessionManager &session) {
    // Refused, Windows shows the reason and lets the staff wait or end it anyway.
    if (UnfinishedWork::instance().any())
        session.cancel();
}

} // namespace zemtal
