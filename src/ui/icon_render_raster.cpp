#include "ui/icons.h"

#include <QImageReader>
#include <QPainter>

// For builds without Qt SVG: the pictures are PNGs rasterised when building, larger than any
// size they are drawn at, scaled down here to the size asked for.
namespace zemtal::icons {

QPixmap render(const QString &resource, QSize size, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QImageReader reader(resource);
    reader.setScaledSize(reader.size().scaled(pixmap.size(), Qt::KeepAspectRatio));
    QImage picture = reader.read();
    picture.setDevicePixelRatio(devicePixelRatio);
    const QSizeF drawn = picture.deviceIndependentSize();
    QPainter painter(&pixmap);
    painter.drawImage(
        QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), picture);
    return pixmap;
}

} // namespace zemtal::icons
