#pragma once

#include "core/devices/device.h"
#include "core/journal/terminal_delivery.h"
#include "gui/common/device_tile.h"

#include <optional>

namespace zemtal {

// The tile of one face-recognition terminal: its picture with the screen blacked out while it
// does not answer and, when given, where the customer changes owed to it stand: how many it
// still has to receive, a delivery that failed, a refill going on or left unfinished.
class HikvisionWidget : public DeviceTile {
    Q_OBJECT
public:
    explicit HikvisionWidget(const Device &terminal,
                             std::optional<TerminalDelivery> delivery = std::nullopt,
                             QWidget *parent = nullptr);

    std::int64_t terminalId() const { return _terminalId; }
    const std::optional<TerminalDelivery> &delivery() const { return _delivery; }
    void setDelivery(std::optional<TerminalDelivery> delivery);

protected:
    QSize pictureSize() const override;
    int gapBelowPicture() const override;
    void paintPicture(QPainter &painter, const QRect &area) const override;
    QList<Line> lines() const override;

private:
    std::int64_t _terminalId;
    std::optional<TerminalDelivery> _delivery;
};

// "Sincronizado", or the count followed by " pendiente(s)".
QString pendingText(qsizetype pendingCount);

// Why the terminal's changes don't all reach it, when something stands in their way: a refill
// going on or left unfinished, or the last delivery failed. Empty otherwise.
QString deliveryProblemText(const TerminalDelivery &delivery);

} // namespace zemtal
