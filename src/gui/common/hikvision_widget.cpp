#include "gui/common/hikvision_widget.h"

#include "gui/theme/icons.h"
#include "gui/theme/theme.h"

#include <QPainter>

namespace zemtal {

namespace {

// The picture is drawn 51 x 100 (31 x 60 when compact); its screen is this rectangle of the
// larger one.
constexpr QSize pictureExtent{51, 100};
constexpr QSize compactPictureExtent{31, 60};
constexpr QRectF screenInPicture{9.0, 22.2, 32.7, 51.4};

QString changes(int count) {
    return count == 1 ? QStringLiteral("1 cambio") : QStringLiteral("%1 cambios").arg(count);
}

QString leftBehindText(LeftBehind::Why why, int status) {
    switch (why) {
    case LeftBehind::Why::Refused:
        return QStringLiteral("Con errores: falló con el estado %1").arg(status);
    case LeftBehind::Why::TerminalSilent:
        return QStringLiteral("Con errores: no respondió a tiempo");
    case LeftBehind::Why::IdNotSendable:
        return QStringLiteral("Con errores: un cliente no se puede enviar");
    case LeftBehind::Why::ReceiptsNotKept:
        return QStringLiteral("Con errores: no se pudo anotar lo que recibió");
    case LeftBehind::Why::ValidatorSilent:
        break;
    }
    return QStringLiteral("Con errores: el validador no respondió");
}

} // namespace

HikvisionWidget::HikvisionWidget(const Device &terminal, std::optional<TerminalDelivery> delivery,
                                 QWidget *parent)
    : DeviceTile(terminal.ip, terminal.name, QStringLiteral("la vista administrativa"), parent)
    , _terminalId(terminal.id)
    , _delivery(std::move(delivery)) {
    setObjectName(QStringLiteral("hikvisionWidget:") + terminal.ip);
    showLines();
}

void HikvisionWidget::setDelivery(std::optional<TerminalDelivery> delivery) {
    _delivery = std::move(delivery);
    showLines();
}

QString pendingText(qsizetype pendingCount) {
    return pendingCount == 0 ? QStringLiteral("Sincronizado")
                             : QString::number(pendingCount) + QStringLiteral(" pendiente(s)");
}

QString deliveryProblemText(const TerminalDelivery &delivery) {
    if (delivery.refill) {
        const QString progress =
            QStringLiteral("%1 de %2").arg(delivery.refill->sent).arg(delivery.refill->total);
        return (delivery.refill->running ? QStringLiteral("Recargando: ")
                                         : QStringLiteral("Recarga sin terminar: ")) +
               progress;
    }
    if (delivery.refused > 0)
        return QStringLiteral("Con errores: rechazó ") + changes(delivery.refused);
    if (delivery.leftBehind)
        return leftBehindText(*delivery.leftBehind, delivery.leftBehindStatus);
    return {};
}

QSize HikvisionWidget::pictureSize() const {
    return isCompact() ? compactPictureExtent : pictureExtent;
}

int HikvisionWidget::gapBelowPicture() const {
    return isCompact() ? 6 : 10;
}

void HikvisionWidget::paintPicture(QPainter &painter, const QRect &area) const {
    painter.drawPixmap(area,
                       icons::cached(icons::terminal, area.size(), QColor(), devicePixelRatioF()));
    if (isOnline())
        return;
    const qreal scale = qreal(area.width()) / pictureExtent.width();
    const QRectF screen(screenInPicture.topLeft() * scale, screenInPicture.size() * scale);
    painter.fillRect(screen.translated(area.topLeft()), theme::page);
}

QList<DeviceTile::Line> HikvisionWidget::lines() const {
    QList<Line> result = DeviceTile::lines();
    if (!_delivery)
        return result;
    const QString problem = deliveryProblemText(*_delivery);
    // An unfinished refill or a failed delivery is no "Sincronizado", whatever the count.
    if (_delivery->pending > 0 || problem.isEmpty())
        result.append({pendingText(_delivery->pending), detailFont(),
                       _delivery->pending == 0 ? theme::success : theme::accent});
    if (!problem.isEmpty())
        result.append({problem, detailFont(),
                       _delivery->failed() && !_delivery->refill ? theme::danger : theme::accent,
                       2});
    return result;
}

} // namespace zemtal
