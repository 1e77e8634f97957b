#include "gui/customers/users_screen.h"

#include "core/customers/customer_changes.h"
#include "core/customers/customer_photo_path.h"
#include "core/customers/people_service.h"
#include "core/customers/unsettled_changes.h"
#include "core/support/while_alive.h"
#include "core/validator/app_state.h"
#include "gui/customers/add_user_form.h"
#include "gui/customers/customer_change.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/delete_customer_dialog.h"
#include "gui/customers/floating_add_button.h"
#include "gui/customers/unreadable_list_notice.h"
#include "gui/kit/spinner.h"
#include "gui/theme/customer_icons.h"
#include "gui/theme/icons.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zemtal {

namespace {

constexpr int columnWidth = 800;
constexpr int searchWidth = 300;
constexpr int addButtonMargin = 24;

QLineEdit *searchField(QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("searchField"));
    field->setAccessibleName(QStringLiteral("Buscar cliente por ID o Nombre"));
    field->setPlaceholderText(QStringLiteral("Buscar cliente por ID o Nombre"));
    field->setFixedWidth(searchWidth);
    field->setFont(theme::font(theme::TextSize::Body));
    field->addAction(
        QIcon(icons::tinted(icons::search, {18, 18}, theme::muted, parent->devicePixelRatioF())),
        QLineEdit::LeadingPosition);
    field->setStyleSheet(sheets::textField(theme::pageField));
    return field;
}

} // namespace

UsersScreen::UsersScreen(QWidget *parent)
    : QWidget(parent)
    // The photo folder, once per page. Without a work directory there are no photos to show.
    , _model(new CustomersListModel(customerPhotosFolder(), this))
    , _spinner(new Spinner(48, 4, theme::accent, this))
    , _content(new QWidget(this))
    , _search(searchField(_content))
    , _registered(
          theme::label(QString(), theme::font(theme::TextSize::Body), theme::text, _content))
    , _unreadable(new UnreadableListNotice(_content))
    , _results(theme::label(QString(), theme::font(theme::TextSize::Body), theme::muted, _content))
    , _inactiveNotice(
          theme::label(QStringLiteral("Para mostrar los clientes debe activar el validador"),
                       theme::font(theme::TextSize::Large), theme::danger, _content))
    , _waitNotice(theme::label(QStringLiteral("Esperando a que se confirme un cambio anterior "
                                              "del mismo cliente…"),
                               theme::font(theme::TextSize::Body), theme::accent, _content))
    , _grid(new CustomersGrid(_model, _content))
    , _noMatch(
          theme::label(QString(), theme::font(theme::TextSize::Message), theme::muted, _content))
    , _addButton(new FloatingAddButton(QStringLiteral("Agregar cliente"), this)) {
    setObjectName(QStringLiteral("usersScreen"));
    theme::fillBackground(this, theme::page);

    nameParts();
    layOut();
    followInput();
    showList();
    _loadPeople();
}

void UsersScreen::nameParts() {
    _registered->setObjectName(QStringLiteral("registeredCount"));
    _results->setObjectName(QStringLiteral("searchResults"));
    _inactiveNotice->setObjectName(QStringLiteral("inactiveNotice"));
    _inactiveNotice->setAlignment(Qt::AlignCenter);
    _inactiveNotice->setWordWrap(true);
    _inactiveNotice->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 12px;")
            .arg(theme::danger.name()));
    _addButton->setObjectName(QStringLiteral("newCustomerButton"));
    _waitNotice->setObjectName(QStringLiteral("earlierChangeNotice"));
    _waitNotice->setWordWrap(true);
    _noMatch->setObjectName(QStringLiteral("noMatchLine"));
    _noMatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _noMatch->setWordWrap(true);
    _noMatch->setContentsMargins(0, 24, 0, 0);
}

void UsersScreen::layOut() {
    auto *title =
        theme::label(QStringLiteral("Clientes"),
                     theme::font(theme::TextSize::PageTitle, QFont::Bold), theme::text, _content);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addWidget(_search);
    auto *countsRow = new QHBoxLayout;
    countsRow->addWidget(_registered);
    countsRow->addWidget(_unreadable);
    countsRow->addStretch();
    countsRow->addWidget(_results);

    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(16);
    column->addLayout(titleRow);
    column->addLayout(countsRow);
    column->addWidget(_inactiveNotice);
    column->addWidget(_waitNotice);
    column->addWidget(_grid, 1);
    column->addWidget(_noMatch, 1);
    _content->setMaximumWidth(columnWidth);

    // The column takes up to its width; what is left goes equally to both sides.
    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(20, 0, 20, 0);
    page->addStretch(1);
    page->addWidget(_content, 1000);
    page->addWidget(_spinner, 0, Qt::AlignCenter);
    page->addStretch(1);

    // The add button floats over the page, made last; the search field still comes first.
    setTabOrder(_search, _addButton);
}

void UsersScreen::followInput() {
    connect(_search, &QLineEdit::textChanged, this, &UsersScreen::_filterUsers);
    connect(_grid, &CustomersGrid::deleteRequested, this, &UsersScreen::_showDeleteDialog);
    connect(_addButton, &QAbstractButton::clicked, this, &UsersScreen::showAddForm);
    connect(_unreadable, &UnreadableListNotice::retryRequested, this, [this] {
        _unreadable->setReading(true);
        _loadPeople();
    });
    connect(&appState().isActive, &ActiveView::changed, this, &UsersScreen::showList);
    connect(&UnsettledChanges::instance(), &UnsettledChanges::waitingChanged, this,
            &UsersScreen::showList);
}

QCoro::Task<> UsersScreen::_loadPeople() {
    std::optional<Expected<SearchableCustomers, QString>> listed =
        co_await whileAlive(this, getSearchableCustomers());
    if (!listed)
        co_return;
    // After an addition or a deletion an id's photo file may hold another face, or be new.
    _grid->photos()->forgetAll();
    _listUnreadable = !*listed;
    SearchableCustomers shown = std::move(*listed).valueOr({});
    _model->setCustomers(std::move(shown.customers), std::move(shown.index));
    _loadingUsers = false;
    _unreadable->setReading(false);
    showList();
}

void UsersScreen::_filterUsers(const QString &text) {
    _model->setSearchQuery(text);
    showList();
}

void UsersScreen::_showDeleteDialog(const User &user) {
    auto *dialog = new DeleteCustomerDialog(user, this);
    connect(dialog, &QDialog::accepted, this, [this, user] { deleteUser(user); });
    dialog->open();
}

QCoro::Task<> UsersScreen::deleteUser(User user) {
    QPointer guard(this);
    const CustomerChange change = co_await deleteCustomer(user);
    showChangeOutcome(guard, SyncAction::Delete, user, change);
    // Also while it awaits confirmation: the list shows the staff where the customer stands.
    if (guard && change.mayHaveChangedTheList())
        guard->_loadPeople();
}

void UsersScreen::showAddForm() {
    // The page may be gone when an addition completes; the reload then has nothing to do.
    QPointer guard(this);
    auto *form = new AddUserForm(this, [guard] {
        if (guard)
            guard->_loadPeople();
    });
    form->open();
}

void UsersScreen::showList() {
    const bool active = appState().isActive.value();
    _spinner->setVisible(_loadingUsers);
    _content->setVisible(!_loadingUsers);
    _registered->setText(QStringLiteral("%1 clientes registrados").arg(_model->customers().size()));
    // A stopped validator explains an empty list itself, by the notice below.
    const bool unreadable = _listUnreadable && active;
    _registered->setVisible(!unreadable);
    _unreadable->setVisible(unreadable);
    const QString &query = _model->searchQuery();
    _results->setText(
        query.isEmpty()
            ? QStringLiteral("Sin filtros")
            : QStringLiteral("%1 resultados para \"%2\"").arg(_model->filteredCount()).arg(query));
    const bool noMatch = !query.isEmpty() && _model->filteredCount() == 0;
    _noMatch->setText(QStringLiteral("Ningún cliente coincide con «%1»").arg(query));
    _noMatch->setVisible(noMatch);
    _grid->setVisible(!noMatch);
    _inactiveNotice->setVisible(!active);
    _waitNotice->setVisible(!UnsettledChanges::instance().waitingCustomers().isEmpty());
    _addButton->setEnabled(active);
    _addButton->raise();
}

void UsersScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

void UsersScreen::placeAddButton() {
    _addButton->move(width() - _addButton->width() - addButtonMargin,
                     height() - _addButton->height() - addButtonMargin);
}

} // namespace zemtal
