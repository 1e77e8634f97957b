#pragma once

#include "gui/common/device_tile.h"

namespace zemtal {

// The tile of one door controller: a chip, white while it answers and dark grey while not.
class EspWidget : public DeviceTile {
    Q_OBJECT
public:
    EspWidget(const QString &name, const QString &address, QWidget *parent = nullptr);

protected:
    QSize pictureSize() const override;
    int gapBelowPicture() const override;
    void paintPicture(QPainter &painter, const QRect &area) const override;
};

} // namespace zemtal
