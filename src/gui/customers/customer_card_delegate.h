#pragma once

#include "gui/customers/user_card.h"

#include <QStyledItemDelegate>

namespace zemtal {

class CustomerPhotoCache;

// Paints each customer of the grid as a card and turns a click on its delete button into
// `deleteRequested`. The grid sets the item size; items are laid out three per row.
class CustomerCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CustomerCardDelegate(CustomerPhotoCache *photos, QObject *parent = nullptr);

    static constexpr int columns = 3;
    static constexpr int gap = 20;
    static constexpr qreal aspectRatio = 0.82; // card cell width to height

    // Items for a grid of this width: a third of it each; the cells inside keep `gap` between
    // them and none at the edges.
    void setGridWidth(int width);
    // The card cell inside an item of the given column.
    QRect cellRect(const QRect &item, int column) const;
    // Where the card of this index is (its photo decides its size).
    QRect cardRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

signals:
    void deleteRequested(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    struct Photo {
        user_card::PhotoState state;
        const QImage *image;
    };
    Photo photoFor(const QStyleOptionViewItem &option, const QModelIndex &index, QSize cell) const;

    CustomerPhotoCache *_photos;
    QSize _itemSize;
    QSize _cellSize;
};

} // namespace zemtal
