#include "panel_driver.h"

#include "outcome_texts.h"
#include "record_lists.h"

#include "core/journal/sync_run.h"
#include "gui/customers/add_user_form.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/delete_customer_dialog.h"
#include "gui/customers/users_screen.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/my_app.h"
#include "gui/sync/sync_devices_screen.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace zemtal::soak {

namespace {

// Beyond every time limit an outcome may wait on (the soak shortens them to about a second;
// a change may wait for the customer's earlier one, a journal write for a run) while the
// machine is loaded.
constexpr int outcomeLimitMs = 60'000;
// A page's list, a form's terminals, a dialog appearing.
constexpr int uiLimitMs = 10'000;
// How often the wait for the panel's own delivery looks at the journal.
constexpr int deliveryPollMs = 250;
constexpr int captureAttempts = 3;

const QString captureFailed = QStringLiteral("Error al capturar el rostro");

template <typename Widget> Widget *modal() {
    return qobject_cast<Widget *>(QApplication::activeModalWidget());
}

void click(QWidget *parent, const QString &objectName) {
    QTest::mouseClick(parent->findChild<QWidget *>(objectName), Qt::LeftButton);
}

} // namespace

PanelDriver::PanelDriver(MyApp &window, test::ToastRecorder &toasts, LedgerWriter &ledger)
    : _window(window)
    , _toasts(toasts)
    , _ledger(ledger) {}

UsersScreen *PanelDriver::showCustomers() {
    _window.mainScreen()->onItemSelected(Page::Customers);
    QPointer page = qobject_cast<UsersScreen *>(_window.mainScreen()->currentPage());
    if (!page || !QTest::qWaitFor([&] { return !page || !page->loadingUsers(); }, uiLimitMs))
        return nullptr;
    return page;
}

QStringList PanelDriver::notificationsSince(qsizetype since) const {
    return _toasts.messages().mid(since);
}

QList<Outcome> PanelDriver::awaitOutcomes(qsizetype since,
                                          const QList<std::pair<ChangeKind, QString>> &changes) {
    QList<ChangeKind> kinds;
    for (const auto &change : changes)
        kinds.append(change.first);
    QList<std::optional<Outcome>> shown;
    (void)QTest::qWaitFor(
        [&] {
            shown = outcomesShown(notificationsSince(since), kinds);
            return std::all_of(shown.begin(), shown.end(),
                               [](const auto &outcome) { return outcome.has_value(); });
        },
        outcomeLimitMs);
    QList<Outcome> outcomes;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        outcomes.append(shown[i].value_or(Outcome::NoOutcome));
        _ledger.said(changes[i].first, changes[i].second, outcomes.last());
    }
    return outcomes;
}

void PanelDriver::close(QPointer<AddUserForm> form) {
    if (form)
        click(form, QStringLiteral("closeButton"));
    (void)QTest::qWaitFor([&] { return !form; }, uiLimitMs);
}

QPointer<AddUserForm> PanelDriver::askAddition(const QString &id, const QString &name) {
    UsersScreen *page = showCustomers();
    if (!page)
        return nullptr;
    click(page, QStringLiteral("newCustomerButton"));
    QPointer<AddUserForm> form;
    if (!QTest::qWaitFor([&] { return (form = modal<AddUserForm>()) != nullptr; }, uiLimitMs))
        return nullptr;
    // No terminal to capture on while the configuration is away.
    if (!QTest::qWaitFor([&] { return !form || form->selectedDevice(); }, uiLimitMs) || !form) {
        close(form);
        return nullptr;
    }
    for (int attempt = 0; attempt < captureAttempts && form && !form->imageBytes(); ++attempt) {
        const qsizetype since = _toasts.entries().size();
        click(form, QStringLiteral("captureButton"));
        (void)QTest::qWaitFor(
            [&] {
                return !form || form->imageBytes() ||
                       notificationsSince(since).contains(captureFailed);
            },
            outcomeLimitMs);
    }
    if (!form || !form->imageBytes()) {
        close(form);
        return nullptr;
    }
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("idField")), id);
    form->findChild<QLineEdit *>(QStringLiteral("nameField"))->insert(name);
    _ledger.ask(ChangeKind::Add, id);
    click(form, QStringLiteral("addCustomerButton"));
    return form;
}

Outcome PanelDriver::addCustomer(const QString &id, const QString &name) {
    const qsizetype since = _toasts.entries().size();
    const QPointer<AddUserForm> form = askAddition(id, name);
    if (!form) {
        _ledger.said(ChangeKind::Add, id, Outcome::NotTried);
        return Outcome::NotTried;
    }
    const Outcome outcome = awaitOutcomes(since, {{ChangeKind::Add, id}}).constFirst();
    close(form);
    return outcome;
}

std::optional<QString> PanelDriver::pickListedCustomer(QRandomGenerator &random) {
    UsersScreen *page = showCustomers();
    if (!page || page->model()->customers().isEmpty())
        return std::nullopt;
    const QList<User> &users = page->model()->customers();
    return users.at(random.bounded(int(users.size()))).id;
}

bool PanelDriver::askDeletion(const QString &id) {
    UsersScreen *page = showCustomers();
    if (!page)
        return false;
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("searchField"));
    search->clear();
    QTest::keyClicks(search, id);
    const CustomersListModel *model = page->model();
    int row = -1;
    for (int candidate = 0; candidate < model->filteredCount() && row < 0; ++candidate)
        if (model->filteredCustomer(candidate).id == id)
            row = candidate;
    if (row < 0)
        return false;
    auto *grid = page->findChild<CustomersGrid *>(QStringLiteral("customersGrid"));
    grid->scrollTo(model->index(row));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->deleteButtonRect(row).center());
    QPointer<DeleteCustomerDialog> confirmation;
    if (!QTest::qWaitFor([&] { return (confirmation = modal<DeleteCustomerDialog>()) != nullptr; },
                         uiLimitMs))
        return false;
    _ledger.ask(ChangeKind::Delete, id);
    click(confirmation, QStringLiteral("confirmDeleteButton"));
    return true;
}

Outcome PanelDriver::deleteCustomer(const QString &id) {
    const qsizetype since = _toasts.entries().size();
    if (!askDeletion(id)) {
        _ledger.said(ChangeKind::Delete, id, Outcome::NotTried);
        return Outcome::NotTried;
    }
    return awaitOutcomes(since, {{ChangeKind::Delete, id}}).constFirst();
}

bool PanelDriver::deleteAndAddAgain(const QString &id, const QString &name) {
    const qsizetype since = _toasts.entries().size();
    if (!askDeletion(id)) {
        _ledger.said(ChangeKind::Delete, id, Outcome::NotTried);
        return false;
    }
    const QPointer<AddUserForm> form = askAddition(id, name);
    if (!form) {
        _ledger.said(ChangeKind::Add, id, Outcome::NotTried);
        awaitOutcomes(since, {{ChangeKind::Delete, id}});
        return false;
    }
    const bool overlapped =
        !outcomesShown(notificationsSince(since), {ChangeKind::Delete}).constFirst();
    awaitOutcomes(since, {{ChangeKind::Delete, id}, {ChangeKind::Add, id}});
    close(form);
    return overlapped;
}

bool PanelDriver::startSynchronisation() {
    if (SyncRun::instance().running())
        return false;
    _window.mainScreen()->onItemSelected(Page::Sync);
    QPointer page = qobject_cast<SyncDevicesScreen *>(_window.mainScreen()->currentPage());
    if (!page || !QTest::qWaitFor([&] { return !page || !page->state().loading; }, uiLimitMs) ||
        !page)
        return false;
    dropRefusedDeletions();
    auto *button = page->findChild<QPushButton *>(QStringLiteral("syncButton"));
    if (!button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return SyncRun::instance().running();
}

void PanelDriver::dropRefusedDeletions() {
    // A terminal that refused a change gets no later one until the change is delivered or the
    // staff drop it. A deletion refused because the terminal does not hold the customer never
    // will be delivered, while an addition will once the validator lists the customer again.
    // A terminal just taken out of config.json is refused too ("Terminal not found"): the staff
    // read that reason and keep the deletion for when it is listed again. The final check tells
    // a drop that left a terminal wrong. A drop during a run waits for it.
    const QList<SyncRefusal> refusals = SyncRun::instance().refusals();
    for (const SyncRefusal &refusal : refusals) {
        if (refusal.change.action == SyncAction::Delete &&
            refusal.answer.message == ValidatorAnswer::Message::CustomerNotFound &&
            QCoro::waitFor(SyncRun::instance().dropRefusal(refusal)))
            _ledger.fault(QStringLiteral("refusal-dropped"));
    }
}

bool PanelDriver::awaitDeliveryWithNoClick(int limitMs) {
    const QDeadlineTimer limit(limitMs);
    while (!limit.hasExpired()) {
        dropRefusedDeletions();
        if (!SyncRun::instance().running() && test::journal().isEmpty())
            return true;
        QTest::qWait(deliveryPollMs);
    }
    return false;
}

} // namespace zemtal::soak
