#include "gui/customers/customer_card_delegate.h"

#include "gui/customers/customer_photo_cache.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/delivery_badge.h"

#include <QMouseEvent>
#include <QPainter>

namespace zemtal {

CustomerCardDelegate::CustomerCardDelegate(CustomerPhotoCache *photos, QObject *parent)
    : QStyledItemDelegate(parent)
    , _photos(photos) {}

void CustomerCardDelegate::setGridWidth(int width) {
    // The list wraps before an item that would touch the right edge: keep a pixel free.
    const int itemWidth = qMax(1, (width - 1) / columns);
    const int cellWidth = qMax(1, (itemWidth * columns - (columns - 1) * gap) / columns);
    const int cellHeight = qRound(cellWidth / aspectRatio);
    _cellSize = {cellWidth, cellHeight};
    _itemSize = {itemWidth, cellHeight + gap};
    emit sizeHintChanged(QModelIndex());
}

QRect CustomerCardDelegate::cellRect(const QRect &item, int column) const {
    const int rowLeft = item.left() - column * item.width();
    return {rowLeft + column * (_cellSize.width() + gap), item.top(), _cellSize.width(),
            _cellSize.height()};
}

QRect CustomerCardDelegate::cardRect(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    const QRect cell = cellRect(option.rect, index.row() % columns);
    return user_card::cardRect(cell, photoFor(option, index, cell.size()).state);
}

QSize CustomerCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    return _itemSize;
}

CustomerCardDelegate::Photo CustomerCardDelegate::photoFor(const QStyleOptionViewItem &option,
                                                           const QModelIndex &index,
                                                           QSize cell) const {
    // The grid's density, also when it is painted into an image.
    const qreal devicePixelRatio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    const QString path = index.data(CustomersListModel::PhotoPathRole).toString();
    if (path.isEmpty())
        return {user_card::PhotoState::Missing, nullptr};
    const CustomerPhotoCache::Lookup found =
        _photos->lookup(path, user_card::photoBox(cell), devicePixelRatio);
    if (!found.ready)
        return {user_card::PhotoState::Pending, nullptr};
    if (found.image->isNull())
        return {user_card::PhotoState::Missing, nullptr};
    return {user_card::PhotoState::Photo, found.image};
}

void CustomerCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const QRect cell = cellRect(option.rect, index.row() % columns);
    const Photo photo = photoFor(option, index, cell.size());
    const QString id = index.data(CustomersListModel::IdRole).toString();
    const DeliveryBadge delivery = deliveryBadge(OwedChanges::instance().owedTo(id));
    user_card::paint(
        *painter, cell,
        {id, index.data(CustomersListModel::NameRole).toString(), delivery.text, delivery.refused},
        photo.state, photo.image ? *photo.image : QImage());
}

bool CustomerCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QRect button = user_card::deleteButtonRect(cardRect(option, index));
    if (mouse->button() != Qt::LeftButton || !button.contains(mouse->position().toPoint()))
        return false;
    if (event->type() == QEvent::MouseButtonRelease)
        emit deleteRequested(index);
    return true;
}

} // namespace zemtal
