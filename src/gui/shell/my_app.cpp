#include "gui/shell/my_app.h"

#include "core/customers/unsettled_changes.h"
#include "core/journal/change_history.h"
#include "core/journal/known_terminals.h"
#include "core/journal/owed_changes.h"
#include "core/support/directory_utils.h"
#include "core/support/unfinished_work.h"
#include "core/support/unwritable_log_folder.h"
#include "core/validator/validator_life.h"
#include "gui/common/journal_damage_notice.h"
#include "gui/common/server_utils.h"
#include "gui/customers/late_change_toasts.h"
#include "gui/kit/busy_layer.h"
#include "gui/kit/toast.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/screen_fit.h"
#include "gui/shell/shutdown_hold.h"
#include "gui/sync/change_news_toasts.h"
#include "gui/sync/sync_run_toasts.h"
#include "gui/theme/icons.h"

#include <QCloseEvent>
#include <QCoroTimer>
#include <QDir>
#include <QPointer>
#include <QVBoxLayout>

namespace zemtal {

namespace {

// The change history and what the terminals are owed follow the window's work directory.
void followChanges() {
    ChangeHistory::instance().openInWorkDirectory();
    OwedChanges::instance().follow();
}

} // namespace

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
    new ShutdownHold(this);
    announceSyncRunEnds();
    announceChangeNews();
    followChanges();
    announceChangesFoundNotMade();
    announceJournalRecoveries();
    connect(&UnsettledChanges::instance(), &UnsettledChanges::damagedFileKept, this,
            [this](const QString &path) {
                showErrorToast(this, QStringLiteral("El archivo de cambios por confirmar estaba "
                                                    "dañado; se guardó aparte como ") +
                                         QDir::toNativeSeparators(path));
            });
    connect(&KnownTerminalsNotice::instance(), &KnownTerminalsNotice::damagedFileFound, this,
            [this](const QString &path) {
                showErrorToast(this, QStringLiteral("El archivo de dispositivos conocidos estaba "
                                                    "dañado; se guardó aparte como ") +
                                         QDir::toNativeSeparators(path));
            });
    connect(&ValidatorLife::instance(), &ValidatorLife::stoppedByItself, this,
            [this] { showErrorToast(this, QStringLiteral("El validador se detuvo")); });
    if (const QString moved = movedWorkDirectory(); !moved.isEmpty())
        showErrorToast(this, QStringLiteral("La carpeta de trabajo está en %1, donde está ahora "
                                            "Documentos; el validador y el panel deben usar esa "
                                            "misma carpeta")
                                 .arg(QDir::toNativeSeparators(moved)));
    connect(&ValidatorLife::instance(), &ValidatorLife::foreignFound, this, [this] {
        showErrorToast(this,
                       foreignValidatorText(ValidatorLife::instance().foreignWorkDirectory()));
    });
    connect(&UnwritableLogFolder::instance(), &UnwritableLogFolder::found, this,
            [this](const QString &folder) {
                showErrorToast(this, QStringLiteral("No se puede escribir el registro en la "
                                                    "carpeta %1; revise sus permisos")
                                         .arg(QDir::toNativeSeparators(folder)));
            });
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

namespace {

constexpr QSize windowSize{1000, 815};

} // namespace

QString panelLogPath() {
    try {
        return getLogFilePath();
    } catch (const FileSystemError &) {
        return {};
    }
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
    window->resize(windowSize);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 0));
    window->setPalette(palette);
    window->setWindowFlag(Qt::Tool, false); // a tool window has no taskbar entry
    window->setWindowTitle(applicationTitle);
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // The native window, with its flags settled, so that its frame is known where the
    // platform can tell it before showing.
    window->winId();
    shrinkIntoScreen(window);
    window->show();
    fitIntoScreen(window);
    new ScreenFit(window);
    window->raise();
    window->activateWindow();
}

} // namespace zemtal
