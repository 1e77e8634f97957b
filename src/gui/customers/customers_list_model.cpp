#include "gui/customers/customers_list_model.h"

#include "core/customers/customer_photo_path.h"

#include <QThreadPool>

#include <utility>

namespace zemtal {

CustomersListModel::CustomersListModel(const QString &imagesFolder, QObject *parent)
    : QAbstractListModel(parent)
    , _imagesFolder(imagesFolder) {}

void CustomersListModel::setCustomers(QList<User> users) {
    CustomerSearchIndex index(users);
    setCustomers(std::move(users), std::move(index));
}

void CustomersListModel::setCustomers(QList<User> users, CustomerSearchIndex index) {
    beginResetModel();
    // The list given up is let go on a pool thread: hundreds of thousands of records take
    // the window's thread longer than a frame to free.
    QThreadPool::globalInstance()->start([old = std::exchange(_customers, std::move(users)),
                                          oldIndex = std::exchange(_index, std::move(index))] {});
    _rows = _index.filter(_searchQuery);
    endResetModel();
}

void CustomersListModel::setSearchQuery(const QString &text) {
    const QString query = text.toLower();
    beginResetModel();
    // Typing on narrows the current result; anything else searches everyone again.
    _rows = narrowsSearch(_searchQuery, query) ? _index.filter(query, _rows) : _index.filter(query);
    _searchQuery = query;
    endResetModel();
}

int CustomersListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant CustomersListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const User &user = filteredCustomer(index.row());
    switch (role) {
    case IdRole:
        return user.id;
    case Qt::DisplayRole:
    case NameRole:
        return user.name;
    case PhotoPathRole:
        return customerPhotoPath(_imagesFolder, user.id);
    case Qt::AccessibleTextRole:
        return QStringLiteral("#%1 %2").arg(user.id, user.name);
    default:
        return {};
    }
}

} // namespace zemtal
