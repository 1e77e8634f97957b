#include "panel_driver.h"

#include "record_lists.h"

#include "screens/add_user_form.h"
#include "screens/delete_user_dialog.h"
#include "screens/main_screen.h"
#include "screens/my_app.h"
#include "screens/sync_devices_screen.h"
#include "screens/sync_run.h"
#include "screens/users_screen.h"
#include "widgets/users_grid.h"
#include "widgets/users_list_model.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

namespace zemtal::soak {

namespace {

// Beyond every time limit an outcome may wait on (the soak shortens them to about a second;
// a journal write may wait for a run's) while the machine is loaded.
constexpr int outcomeLimitMs = 60'000;
// A page's list, a form's terminals, a dialog appearing.
constexpr int uiLimitMs = 10'000;
// One synchronisation run once every fault is healed.
constexpr int runLimitMs = 180'000;
constexpr int captureAttempts = 3;

const QString added = QStringLiteral("Cliente agregado");
const QString deleted = QStringLiteral("Cliente eliminado");
const QString unconfirmed = QStringLiteral("No se pudo confirmar el cambio; revise la lista de "
                                           "clientes");
const QString captureFailed = QStringLiteral("Error al capturar el rostro");

template <typename Widget> Widget *modal() {
    return qobject_cast<Widget *>(QApplication::activeModalWidget());
}

void click(QWidget *parent, const QString &objectName) {
    QTest::mouseClick(parent->findChild<QWidget *>(objectName), Qt::LeftButton);
}

} // namespace

PanelDriver::PanelDriver(MyApp &window, test::ToastRecorder &toasts)
    : _window(window)
    , _toasts(toasts) {}

UsersScreen *PanelDriver::showCustomers() {
    _window.mainScreen()->onItemSelected(Page::Customers);
    QPointer page = qobject_cast<UsersScreen *>(_window.mainScreen()->currentPage());
    if (!page || !QTest::qWaitFor([&] { return !page || !page->loadingUsers(); }, uiLimitMs))
        return nullptr;
    return page;
}

std::optional<QString> PanelDriver::awaitOutcome(const QStringList &texts) {
    std::optional<QString> shown;
    (void)QTest::qWaitFor(
        [&] {
            for (const QString &message : _toasts.messages())
                for (const QString &text : texts)
                    if (message.startsWith(text))
                        shown = text;
            return shown.has_value();
        },
        outcomeLimitMs);
    return shown;
}

Outcome PanelDriver::addCustomer(const QString &id, const QString &name) {
    UsersScreen *page = showCustomers();
    if (!page)
        return Outcome::NotTried;
    click(page, QStringLiteral("addUserButton"));
    QPointer<AddUserForm> form;
    if (!QTest::qWaitFor([&] { return (form = modal<AddUserForm>()) != nullptr; }, uiLimitMs))
        return Outcome::NotTried;
    const auto close = [&form] {
        if (form)
            click(form, QStringLiteral("closeButton"));
        (void)QTest::qWaitFor([&] { return !form; }, uiLimitMs);
    };
    // No terminal to capture on while the configuration is away.
    if (!QTest::qWaitFor([&] { return !form || form->selectedDevice(); }, uiLimitMs) || !form) {
        close();
        return Outcome::NotTried;
    }
    for (int attempt = 0; attempt < captureAttempts && form && !form->imageBytes(); ++attempt) {
        _toasts.clear();
        click(form, QStringLiteral("captureButton"));
        (void)QTest::qWaitFor(
            [&] {
                return !form || form->imageBytes() || _toasts.messages().contains(captureFailed);
            },
            outcomeLimitMs);
    }
    if (!form || !form->imageBytes()) {
        close();
        return Outcome::NotTried;
    }
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("idField")), id);
    form->findChild<QLineEdit *>(QStringLiteral("nameField"))->insert(name);
    _toasts.clear();
    click(form, QStringLiteral("addCustomerButton"));
    const auto shown = awaitOutcome({added, unconfirmed, QStringLiteral("Ya existe un cliente"),
                                     QStringLiteral("Ocurrió un error al agregar el cliente")});
    close();
    if (!shown)
        return Outcome::NoOutcome;
    if (*shown == added)
        return Outcome::Done;
    if (*shown == unconfirmed)
        return Outcome::Unconfirmed;
    return shown->startsWith(QStringLiteral("Ya existe")) ? Outcome::AlreadyExists
                                                          : Outcome::Failed;
}

std::optional<QString> PanelDriver::pickListedCustomer(QRandomGenerator &random) {
    UsersScreen *page = showCustomers();
    if (!page || page->model()->users().isEmpty())
        return std::nullopt;
    const QList<User> &users = page->model()->users();
    return users.at(random.bounded(int(users.size()))).id;
}

Outcome PanelDriver::deleteCustomer(const QString &id) {
    UsersScreen *page = showCustomers();
    if (!page)
        return Outcome::NotTried;
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("searchField"));
    search->clear();
    QTest::keyClicks(search, id);
    const UsersListModel *model = page->model();
    int row = -1;
    for (int candidate = 0; candidate < model->filteredCount() && row < 0; ++candidate)
        if (model->filteredUser(candidate).id == id)
            row = candidate;
    if (row < 0)
        return Outcome::NotTried;
    auto *grid = page->findChild<UsersGrid *>(QStringLiteral("usersGrid"));
    grid->scrollTo(model->index(row));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->deleteButtonRect(row).center());
    QPointer<DeleteUserDialog> confirmation;
    if (!QTest::qWaitFor([&] { return (confirmation = modal<DeleteUserDialog>()) != nullptr; },
                         uiLimitMs))
        return Outcome::NotTried;
    _toasts.clear();
    click(confirmation, QStringLiteral("confirmDeleteButton"));
    const auto shown =
        awaitOutcome({deleted, unconfirmed, QStringLiteral("No se pudo eliminar el cliente")});
    if (!shown)
        return Outcome::NoOutcome;
    if (*shown == deleted)
        return Outcome::Done;
    return *shown == unconfirmed ? Outcome::Unconfirmed : Outcome::Failed;
}

bool PanelDriver::startSynchronisation() {
    if (SyncRun::instance().running())
        return false;
    _window.mainScreen()->onItemSelected(Page::Sync);
    QPointer page = qobject_cast<SyncDevicesScreen *>(_window.mainScreen()->currentPage());
    if (!page || !QTest::qWaitFor([&] { return !page || !page->state().loading; }, uiLimitMs) ||
        !page)
        return false;
    auto *button = page->findChild<QPushButton *>(QStringLiteral("syncButton"));
    if (!button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return SyncRun::instance().running();
}

bool PanelDriver::synchroniseUntilDone(int runs) {
    for (int run = 0; run < runs; ++run) {
        if (!QTest::qWaitFor([] { return !SyncRun::instance().running(); }, runLimitMs))
            return false;
        if (test::journal().isEmpty())
            return true;
        startSynchronisation();
    }
    return QTest::qWaitFor([] { return !SyncRun::instance().running(); }, runLimitMs) &&
           test::journal().isEmpty();
}

} // namespace zemtal::soak
