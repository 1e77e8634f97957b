#include "gui/kit/busy_layer.h"

#include "gui/kit/spinner.h"
#include "gui/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemtal {

BusyLayer::BusyLayer(const QString &text, QWidget *parent, const BusyLook &look)
    : QWidget(parent)
    , _look(look)
    , _column(new QVBoxLayout(this))
    , _detail(theme::label(QString(), theme::font(theme::TextSize::Body), theme::text, this)) {
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    _column->setSpacing(look.spacing);
    _column->addStretch();
    _column->addWidget(new Spinner(look.spinnerDiameter, look.spinnerStroke, theme::accent, this),
                       0, Qt::AlignHCenter);
    _column->addWidget(theme::label(text, theme::font(look.textSize), theme::text, this), 0,
                       Qt::AlignHCenter);
    _detail->setObjectName(QStringLiteral("busyDetail"));
    _detail->setAlignment(Qt::AlignCenter);
    _detail->setWordWrap(true);
    _detail->hide();
    _column->addWidget(_detail);
    _column->addStretch();
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { keepFocusOffCovered(now); });
}

void BusyLayer::setDetail(const QString &detail) {
    _detail->setText(detail);
    _detail->setVisible(!detail.isEmpty());
}

QPushButton *BusyLayer::addButton(const QString &text) {
    auto *button = new QPushButton(text, this);
    button->setAccessibleName(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setFont(theme::font(theme::TextSize::Body, QFont::Medium));
    // Before the last stretch: under the lines.
    _column->insertWidget(_column->count() - 1, button, 0, Qt::AlignHCenter);
    return button;
}

void BusyLayer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::withAlpha(theme::page, _look.alpha));
    painter.drawRoundedRect(rect(), _look.cornerRadius, _look.cornerRadius);
}

bool BusyLayer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

bool BusyLayer::covers(const QWidget *widget) const {
    return widget && widget != this && parentWidget()->isAncestorOf(widget) &&
           !isAncestorOf(widget);
}

// The layer takes the focus from a covered widget when it shows, and straight back whenever
// something (a click elsewhere, a Tab from outside, a page shown beneath) hands it to one.
void BusyLayer::keepFocusOffCovered(QWidget *now) {
    if (isVisible() && covers(now)) {
        _focusBefore = now;
        setFocus(Qt::OtherFocusReason);
    }
}

void BusyLayer::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    keepFocusOffCovered(window()->focusWidget());
}

void BusyLayer::hideEvent(QHideEvent *event) {
    // Also when the window is inactive: the focus it gets back on activation goes there.
    if (window()->focusWidget() == this && _focusBefore && _focusBefore->isVisible())
        _focusBefore->setFocus(Qt::OtherFocusReason);
    _focusBefore.clear();
    QWidget::hideEvent(event);
}

// Tab stays on the layer rather than moving to a widget beneath.
bool BusyLayer::focusNextPrevChild(bool next) {
    return isVisible() || QWidget::focusNextPrevChild(next);
}

void BusyLayer::keyPressEvent(QKeyEvent *event) {
    event->accept();
}
void BusyLayer::keyReleaseEvent(QKeyEvent *event) {
    event->accept();
}
// A double click arrives as a press to QWidget, so these cover it too.
void BusyLayer::mousePressEvent(QMouseEvent *event) {
    event->accept();
}
void BusyLayer::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}
void BusyLayer::wheelEvent(QWheelEvent *event) {
    event->accept();
}

} // namespace zemtal
