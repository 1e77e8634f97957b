#include "widgets/loading_overlay.h"

#include "ui/theme.h"
#include "widgets/spinner.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zemtal {

LoadingOverlay::LoadingOverlay(QWidget *pageArea)
    : QWidget(pageArea) {
    setObjectName(QStringLiteral("loadingOverlay"));
    setAccessibleName(QStringLiteral("Cargando"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(15);
    column->addStretch();
    column->addWidget(new Spinner(80, 5, theme::amber, this), 0, Qt::AlignHCenter);
    column->addWidget(theme::label(QStringLiteral("Cargando"), theme::font(24), theme::white, this),
                      0, Qt::AlignHCenter);
    column->addStretch();
    setGeometry(pageArea->rect());
    pageArea->installEventFilter(this);
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

void LoadingOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.7)));
}

// The page beneath must not be used while the overlay shows: swallow pointer input.
void LoadingOverlay::wheelEvent(QWheelEvent *event) {
    event->accept();
}
void LoadingOverlay::mousePressEvent(QMouseEvent *event) {
    event->accept();
}
void LoadingOverlay::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}
void LoadingOverlay::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
}

} // namespace zemtal
