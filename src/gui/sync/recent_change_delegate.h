#pragma once

#include <QStyledItemDelegate>

namespace zemtal {

// Paints a row of "Cambios recientes": the time, "Alta" or "Baja", the customer and who made
// the change, then a line per terminal in the colour of its state. A change not made shows in
// red, with "Entendido", until the staff have seen it; a click there emits `seen`.
class RecentChangeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

signals:
    void seen(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

} // namespace zemtal
