#include "gui/sync/recent_change_delegate.h"

#include "gui/sync/reach_wording.h"
#include "gui/sync/recent_changes_model.h"
#include "gui/theme/theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace zemtal {

namespace {

constexpr int padding = 12;
constexpr int rowGap = 8; // between two rows
constexpr int lineGap = 4;
constexpr int terminalIndent = 16;
constexpr int seenWidth = 96;

QFont bodyFont() {
    return theme::font(theme::TextSize::Body);
}

int lineHeight() {
    return QFontMetrics(bodyFont()).height() + lineGap;
}

const RecentChangeRow &rowOf(const QModelIndex &index) {
    return static_cast<const RecentChangesModel *>(index.model())->row(index.row());
}

int lineCount(const RecentChangeRow &row) {
    return 1 + (row.change.notMade ? 1 : int(row.terminals.size()));
}

QColor colourOf(ChangeReach::State state) {
    switch (state) {
    case ChangeReach::State::Delivered:
        return theme::success;
    case ChangeReach::State::Pending:
        return theme::accent;
    case ChangeReach::State::Refused:
        return theme::danger;
    case ChangeReach::State::Dropped:
    case ChangeReach::State::Superseded:
        break;
    }
    return theme::muted;
}

// A line of text, cut short with an ellipsis where it does not fit.
void drawLine(QPainter &painter, const QRect &area, const QString &text, const QColor &colour) {
    painter.setPen(colour);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

// Where "Entendido" stands in a row.
QRect seenButtonRect(const QRect &row) {
    const QRect card = row.adjusted(0, 0, 0, -rowGap);
    return {card.right() - padding - seenWidth, card.top() + padding - 2, seenWidth, lineHeight()};
}

} // namespace

QSize RecentChangeDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    return {option.rect.width(), 2 * padding + lineCount(rowOf(index)) * lineHeight() + rowGap};
}

void RecentChangeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const RecentChangeRow &row = rowOf(index);
    const QRect card = option.rect.adjusted(0, 0, 0, -rowGap);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(row.alarming() ? QPen(theme::danger, 2) : QPen(Qt::NoPen));
    painter->setBrush(theme::panel);
    painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 8, 8);
    painter->setFont(bodyFont());

    const int height = lineHeight();
    QRect line(card.left() + padding, card.top() + padding, card.width() - 2 * padding, height);
    // First line: when and what, then whom, and at the right who made it.
    const QFont bold = theme::font(theme::TextSize::Body, QFont::Bold);
    const QString what =
        describeWhen(row.change.at) + QStringLiteral("   ") + describeAction(row.change.action);
    painter->setFont(bold);
    drawLine(*painter, line, what,
             row.change.action == SyncAction::Add ? theme::accent : theme::text);
    const int whatWidth = painter->fontMetrics().horizontalAdvance(what) + 14;
    painter->setFont(bodyFont());
    const QString by =
        row.change.account.isEmpty() ? QString() : QStringLiteral("por ") + row.change.account;
    const int byWidth =
        row.alarming() ? seenWidth + 8 : painter->fontMetrics().horizontalAdvance(by) + 8;
    drawLine(*painter, line.adjusted(whatWidth, 0, -byWidth, 0),
             QStringLiteral("#%1 %2").arg(row.change.userId, row.change.userName), theme::text);
    if (row.alarming()) {
        const QRect button = seenButtonRect(option.rect);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::danger);
        painter->drawRoundedRect(button, 6, 6);
        painter->setPen(theme::text);
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("Entendido"));
    } else {
        painter->setPen(theme::muted);
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, by);
    }

    line.adjust(terminalIndent, 0, 0, 0);
    if (row.change.notMade) {
        line.translate(0, height);
        drawLine(*painter, line, describeNotMade(row.change),
                 row.alarming() ? theme::danger : theme::muted);
    }
    for (const ChangeReach &terminal : row.terminals) {
        line.translate(0, height);
        drawLine(*painter, line, describeDelivery(terminal), colourOf(terminal.state));
    }
    painter->restore();
}

bool RecentChangeDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index) {
    if (event->type() != QEvent::MouseButtonRelease || !rowOf(index).alarming())
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton ||
        !seenButtonRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    emit seen(index);
    return true;
}

} // namespace zemtal
