#include "gui/kit/flow_layout.h"

#include <QWidget>

namespace zemtal {

CentredFlowLayout::CentredFlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent)
    , _horizontalSpacing(horizontalSpacing)
    , _verticalSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

CentredFlowLayout::~CentredFlowLayout() {
    qDeleteAll(_items);
}

void CentredFlowLayout::setSpacings(int horizontalSpacing, int verticalSpacing) {
    _horizontalSpacing = horizontalSpacing;
    _verticalSpacing = verticalSpacing;
    invalidate();
}

void CentredFlowLayout::addItem(QLayoutItem *item) {
    _items.append(item);
}

int CentredFlowLayout::count() const {
    return int(_items.size());
}

QLayoutItem *CentredFlowLayout::itemAt(int index) const {
    return _items.value(index);
}

QLayoutItem *CentredFlowLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

Qt::Orientations CentredFlowLayout::expandingDirections() const {
    return {};
}

bool CentredFlowLayout::hasHeightForWidth() const {
    return true;
}

int CentredFlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize CentredFlowLayout::sizeHint() const {
    return minimumSize();
}

QSize CentredFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void CentredFlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int CentredFlowLayout::arrange(const QRect &area, bool place) const {
    const QRect inner = area.marginsRemoved(contentsMargins());
    int top = inner.top();
    qsizetype rowStart = 0;
    while (rowStart < _items.size()) {
        // Take as many items as fit (always at least one), then centre them.
        int rowWidth = _items[rowStart]->sizeHint().width();
        int rowHeight = _items[rowStart]->sizeHint().height();
        qsizetype rowEnd = rowStart + 1;
        while (rowEnd < _items.size()) {
            const QSize next = _items[rowEnd]->sizeHint();
            if (rowWidth + _horizontalSpacing + next.width() > inner.width())
                break;
            rowWidth += _horizontalSpacing + next.width();
            rowHeight = qMax(rowHeight, next.height());
            ++rowEnd;
        }
        if (place) {
            int left = inner.left() + qMax(0, (inner.width() - rowWidth) / 2);
            for (qsizetype i = rowStart; i < rowEnd; ++i) {
                const QSize size = _items[i]->sizeHint();
                _items[i]->setGeometry(QRect(QPoint(left, top), size));
                left += size.width() + _horizontalSpacing;
            }
        }
        top += rowHeight;
        rowStart = rowEnd;
        if (rowStart < _items.size())
            top += _verticalSpacing;
    }
    const QMargins margins = contentsMargins();
    return top - inner.top() + margins.top() + margins.bottom();
}

} // namespace zemtal
