#pragma once

#include "core/customers/user.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace zemtal {

class FloatingAddButton;
class Spinner;
class UnreadableListNotice;
class CustomersGrid;
class CustomersListModel;

// Page 1, "Clientes": the gym's customers as a grid of cards with a search by id or name,
// the add-customer form, and deletion after a confirmation. It loads the list when created.
class UsersScreen : public QWidget {
    Q_OBJECT
public:
    explicit UsersScreen(QWidget *parent = nullptr);

    // Deletes the customer at the validator, then journals the deletion for the terminals,
    // tells the user and reloads the list.
    QCoro::Task<> deleteUser(User user);

    CustomersListModel *model() const { return _model; }
    // True until the first load has completed.
    bool loadingUsers() const { return _loadingUsers; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Object names, and how the parts made in the constructor's list look.
    void nameParts();
    void layOut();
    // The search, the cards' delete buttons, the add button, and what changes the list shown.
    void followInput();
    QCoro::Task<> _loadPeople();
    void _filterUsers(const QString &text);
    void _showDeleteDialog(const User &user);
    void showAddForm();
    void showList();
    void placeAddButton();

    CustomersListModel *_model;
    bool _loadingUsers = true;
    bool _listUnreadable = false; // the last load read no list
    Spinner *_spinner;
    QWidget *_content;
    QLineEdit *_search;
    QLabel *_registered;
    UnreadableListNotice *_unreadable; // in the count's place
    QLabel *_results;
    QLabel *_inactiveNotice;
    QLabel *_waitNotice; // a deletion waits for the customer's earlier change
    CustomersGrid *_grid;
    QLabel *_noMatch; // in the grid's place when the search finds nobody
    FloatingAddButton *_addButton;
};

} // namespace zemtal
