#include "gui/home/esp_widget.h"

#include "gui/theme/icons.h"
#include "gui/theme/theme.h"

#include <QPainter>

namespace zemtal {

EspWidget::EspWidget(const QString &name, const QString &address, QWidget *parent)
    : DeviceTile(address, name, QStringLiteral("la vista de clientes"), parent) {
    setObjectName(QStringLiteral("espWidget:") + address);
    showLines();
}

QSize EspWidget::pictureSize() const {
    return isCompact() ? QSize(40, 40) : QSize(70, 70);
}

int EspWidget::gapBelowPicture() const {
    return isCompact() ? 4 : 8;
}

void EspWidget::paintPicture(QPainter &painter, const QRect &area) const {
    const QColor tint = isOnline() ? theme::text : theme::dim;
    painter.drawPixmap(area, icons::cached(icons::chip, area.size(), tint, devicePixelRatioF()));
}

} // namespace zemtal
