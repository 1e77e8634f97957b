#include "screens/my_app.h"

#include "screens/main_screen.h"
#include "ui/icons.h"
#include "ui/toast.h"
#include "utils/unfinished_work.h"
#include "widgets/busy_layer.h"

#include <QCloseEvent>
#include <QCoroTimer>
#include <QPointer>
#include <QVBoxLayout>

namespace zemtal {

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
    , _mainScreen(new MainScreen(this))
    , _saving(
          new BusyLayer(QStringLiteral("Guardando cambios…"), this, BusyLook{.cornerRadius = 0})) {
    setObjectName(QStringLiteral("myApp"));
    setWindowIcon(QIcon(icons::render(icons::appIcon, {64, 64})));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_mainScreen);
    _saving->setObjectName(QStringLiteral("savingChangesLayer"));
    setToastHost(this);
}

void MyApp::closeEvent(QCloseEvent *event) {
    UnfinishedWork &work = UnfinishedWork::instance();
    if (!work.any()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    _saving->setGeometry(rect());
    _saving->show();
    _saving->raise();
    connect(&work, &UnfinishedWork::allDone, this, &QWidget::close,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

QCoro::Task<> prepareWindow(QWidget *window) {
    QPointer guard(window);
    // Ready to be shown: the event loop runs and the window exists.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!guard)
        co_return;
    Qt::WindowStates state = window->windowState();
    state &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
    window->setWindowState(state);
    window->resize(1000, 815);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 0));
    window->setPalette(palette);
    window->setWindowFlag(Qt::Tool, false); // a tool window has no taskbar entry
    window->setWindowTitle(applicationTitle);
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace zemtal
