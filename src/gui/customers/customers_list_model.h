#pragma once

// The customers of the customers page: everyone as last loaded, and those matching the
// search, which the grid shows.

#include "core/customers/customer_search.h"
#include "core/customers/user.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace zemtal {

class CustomersListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the id as stored
        NameRole,                  // the name as stored (Qt::DisplayRole: the same)
        PhotoPathRole,             // the photo file, or empty when the id names none
    };

    // `imagesFolder`: where the photos are named after the ids (empty: no photos).
    explicit CustomersListModel(const QString &imagesFolder, QObject *parent = nullptr);

    // Replaces every customer; the current search applies to the new list. Makes the search
    // keys here.
    void setCustomers(QList<User> users);
    // The same with the keys made already (off the window's thread): both are taken over as
    // they are, with no work per customer but the search.
    void setCustomers(QList<User> users, CustomerSearchIndex index);
    // Applies a new search text (lower-cased here).
    void setSearchQuery(const QString &text);

    const QList<User> &customers() const { return _customers; }
    const QString &searchQuery() const { return _searchQuery; }
    qsizetype filteredCount() const { return _rows.size(); }
    const User &filteredCustomer(int row) const { return _customers.at(_rows.at(row)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString _imagesFolder;
    QList<User> _customers;
    CustomerSearchIndex _index;
    QString _searchQuery;
    QList<qsizetype> _rows; // positions in _customers of the matching customers, in order
};

} // namespace zemtal
