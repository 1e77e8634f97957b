#include "widgets/busy_layer.h"

#include "ui/theme.h"
#include "widgets/spinner.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zemtal {

namespace {
constexpr int cornerRadius = 14; // the panels it covers have rounded corners
} // namespace

BusyLayer::BusyLayer(const QString &text, QWidget *parent)
    : QWidget(parent) {
    setAccessibleName(text);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch();
    column->addWidget(new Spinner(48, 4, theme::amber, this), 0, Qt::AlignHCenter);
    column->addWidget(theme::label(text, theme::font(18), theme::white, this), 0, Qt::AlignHCenter);
    column->addStretch();
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    hide();
}

void BusyLayer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 180));
    painter.drawRoundedRect(rect(), cornerRadius, cornerRadius);
}

bool BusyLayer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

// Nothing beneath may be used while the layer shows.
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
