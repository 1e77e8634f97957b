#include "gui/customers/customers_grid.h"

#include "core/journal/owed_changes.h"
#include "gui/customers/customer_card_delegate.h"
#include "gui/customers/customers_list_model.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QScrollBar>
#include <QStyle>

namespace zemtal {

namespace {

constexpr int layoutSlice = 5000; // customers; well under a millisecond to lay out

} // namespace

CustomersGrid::CustomersGrid(CustomersListModel *model, QWidget *parent,
                             CustomerPhotoCache::Prepare preparePhoto)
    : QListView(parent)
    , _model(model)
    , _photos(new CustomerPhotoCache(preparePhoto, CustomerPhotoCache::defaultBudgetBytes, this))
    , _delegate(new CustomerCardDelegate(_photos, this)) {
    setObjectName(QStringLiteral("customersGrid"));
    setAccessibleName(QStringLiteral("Clientes"));
    // Rows that wrap, not the icon mode: its layout keeps a rectangle and a search tree entry
    // per item, some milliseconds per ten thousand at every keystroke, where this keeps one
    // number per item.
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    // A list of hundreds of thousands is laid out a slice at a time between events: the first
    // slice holds the cards on screen, and the window never waits for the rest.
    setLayoutMode(QListView::Batched);
    setBatchSize(layoutSlice);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(40);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(sheets::transparentBackground(QStringLiteral("QListView")) +
                  sheets::scrollBar({.track = Qt::transparent,
                                     .handle = theme::gridScrollHandle,
                                     .minimumHandleLength = 30}));
    setItemDelegate(_delegate);
    setModel(_model);
    connect(_photos, &CustomerPhotoCache::photoReady, this, &CustomersGrid::repaintCardsOf);
    // A card's badge follows what the terminals are still owed.
    connect(&OwedChanges::instance(), &OwedChanges::changed, viewport(),
            qOverload<>(&QWidget::update));
    connect(_delegate, &CustomerCardDelegate::deleteRequested, this,
            [this](const QModelIndex &index) {
                if (index.isValid() && index.row() < _model->filteredCount())
                    emit deleteRequested(_model->filteredCustomer(index.row()));
            });
    updateItemSize();
}

QRect CustomersGrid::deleteButtonRect(int row) const {
    const QModelIndex index = _model->index(row);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return user_card::deleteButtonRect(_delegate->cardRect(option, index));
}

void CustomersGrid::repaintCardsOf(const QString &photoPath) {
    // Only the cards on screen can be waiting for a photo: look at those alone.
    const QRect visible = viewport()->rect();
    const QModelIndex first = indexAt(visible.topLeft());
    if (!first.isValid())
        return;
    for (int row = first.row(); row < _model->rowCount(); ++row) {
        const QModelIndex index = _model->index(row);
        const QRect item = visualRect(index);
        if (item.top() > visible.bottom())
            break;
        if (index.data(CustomersListModel::PhotoPathRole).toString() == photoPath)
            viewport()->update(item);
    }
}

void CustomersGrid::resizeEvent(QResizeEvent *event) {
    updateItemSize();
    QListView::resizeEvent(event);
}

void CustomersGrid::updateItemSize() {
    // The scroll bar's room is always kept, so that its coming and going never reflows the grid.
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    _delegate->setGridWidth(width() - 2 * frameWidth() - scrollBar);
}

} // namespace zemtal
