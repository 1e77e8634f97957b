#include "gui/kit/barrier_dialog.h"

#include "gui/kit/toast.h"
#include "gui/theme/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zemtal {

namespace {
const QColor barrier = theme::withAlpha(theme::page, 138);
constexpr int panelRadius = 14;
// Between the panel and the window's edge, where the window is smaller than the panel.
constexpr int windowMargin = 8;
} // namespace

BarrierDialog::BarrierDialog(QWidget *over, QWidget *panel, OutsideClick outsideClick)
    : QDialog(over->window(), Qt::Dialog | Qt::FramelessWindowHint)
    , _panel(panel)
    , _outsideClick(outsideClick) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setProperty(coversWindowProperty, true); // notification bars go over it
    _panel->setParent(this);
    parentWidget()->installEventFilter(this);
    coverWindow();
}

void BarrierDialog::coverWindow() {
    QWidget *window = parentWidget();
    setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
}

void BarrierDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), barrier);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::panel);
    painter.drawRoundedRect(_panel->geometry(), panelRadius, panelRadius);
}

void BarrierDialog::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (_outsideClick == OutsideClick::Closes &&
        !_panel->geometry().contains(event->position().toPoint()))
        reject();
}

void BarrierDialog::keyPressEvent(QKeyEvent *event) {
    // A dialog that a click outside doesn't close isn't closed by Escape either.
    if (event->key() == Qt::Key_Escape && _outsideClick == OutsideClick::Ignored) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BarrierDialog::setPreferredPanelSize(const QSize &size) {
    _preferredPanelSize = size;
    placePanel();
}

void BarrierDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    placePanel();
}

void BarrierDialog::placePanel() {
    const QSize wanted =
        _preferredPanelSize.isValid()
            ? _preferredPanelSize
            : _panel->sizeHint().expandedTo(_panel->minimumSize()).boundedTo(_panel->maximumSize());
    const QSize room =
        this->size().shrunkBy({windowMargin, windowMargin, windowMargin, windowMargin});
    const QSize size = wanted.boundedTo(room).expandedTo(_panel->minimumSize());
    _panel->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

bool BarrierDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

} // namespace zemtal
