#include "ui/icons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace zemtal::icons {

QPixmap render(const QString &resource, QSize size, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QPixmap tinted(const QString &resource, QSize size, const QColor &colour,
               qreal devicePixelRatio) {
    QPixmap pixmap = render(resource, size, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), colour);
    return pixmap;
}

} // namespace zemtal::icons
