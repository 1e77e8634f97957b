#include "widgets/device_tile.h"

#include "actions/url.h"
#include "ui/fade.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "utils/console_report.h"
#include "utils/fifo_gate.h"
#include "utils/network_utils.h"

#include <QCoroTimer>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace zemtal {

namespace {

constexpr int padding = 6;
constexpr qreal cornerRadius = 5;
constexpr int hoverAlpha = 20;

// Starting a ping costs the UI thread a few milliseconds (more on a busy machine). A page full
// of tiles would start all of them in one pass of the event loop, every 10 s; they take turns
// instead, one start per pass, so the page keeps drawing and answering meanwhile.
FifoGate &pingStarts() {
    static FifoGate gate;
    return gate;
}

} // namespace

DeviceTile::DeviceTile(QString address, QString name, QString pageLabel, QWidget *parent)
    : QAbstractButton(parent)
    , _address(std::move(address))
    , _name(std::move(name))
    , _pageLabel(std::move(pageLabel))
    , _hover(new Fade(this)) {
    setAccessibleName(_name);
    _hover->followHover();
    setAccessibleDescription(QStringLiteral("Sin conexión"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &DeviceTile::openDevicePage);
}

QFont DeviceTile::nameFont() {
    return theme::font(theme::TextSize::Small);
}

QFont DeviceTile::detailFont() {
    return theme::font(theme::TextSize::Fine);
}

QList<DeviceTile::Line> DeviceTile::lines() const {
    return {{_name, nameFont(), _online ? theme::success : theme::danger},
            {_address, detailFont(), theme::muted}};
}

QSize DeviceTile::sizeHint() const {
    int height = pictureSize().height() + gapBelowPicture();
    for (const Line &line : lines())
        height += QFontMetrics(line.font).height();
    return {columnWidth + 2 * padding, height + 2 * padding};
}

void DeviceTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_hover->level() > 0) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(
            background,
            mix(Qt::transparent, theme::withAlpha(theme::muted, hoverAlpha), _hover->level()));
    }
    const QSize picture = pictureSize();
    const QRect pictureArea(padding + (columnWidth - picture.width()) / 2, padding, picture.width(),
                            picture.height());
    paintPicture(painter, pictureArea);
    int top = pictureArea.bottom() + 1 + gapBelowPicture();
    for (const Line &line : lines()) {
        const QFontMetrics metrics(line.font);
        painter.setFont(line.font);
        painter.setPen(line.colour);
        const QRect area(padding, top, columnWidth, metrics.height());
        painter.drawText(area, Qt::AlignCenter,
                         metrics.elidedText(line.text, Qt::ElideRight, columnWidth));
        top += metrics.height();
    }
}

void DeviceTile::setCheckPeriod(std::chrono::milliseconds period) {
    _checkPeriod = period;
    if (_timer)
        _timer->setInterval(period);
}

void DeviceTile::showEvent(QShowEvent *event) {
    QAbstractButton::showEvent(event);
    if (_timer)
        return;
    verifyIsOnline();
    // A timer owned by the tile: removing the tile ends its checks.
    _timer = new QTimer(this);
    _timer->setInterval(_checkPeriod);
    connect(_timer, &QTimer::timeout, this, &DeviceTile::verifyIsOnline);
    _timer->start();
}

// Checks are not serialised: a ping lasts seconds, and each answer overwrites the last. Only
// their starts take turns (see pingStarts).
QCoro::Task<> DeviceTile::verifyIsOnline() {
    QPointer<DeviceTile> guard(this);
    const QString address = _address;
    auto turn = co_await pingStarts().enter();
    if (!guard)
        co_return;                        // removed while waiting for its turn: no ping for it
    auto check = isDeviceOnline(address); // starts the ping now
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    turn.release();
    try {
        const bool online = co_await std::move(check);
        if (!guard)
            co_return; // the tile was removed meanwhile: the answer ends unseen
        _online = online;
        setAccessibleDescription(online ? QStringLiteral("En línea")
                                        : QStringLiteral("Sin conexión"));
        update();
    } catch (const std::exception &error) {
        // Not shown to the user; the flag stays as it was and the next tick tries again.
        reportFailure(QStringLiteral("Error checking device ") + address,
                      {QString::fromUtf8(error.what())});
    }
}

void DeviceTile::openDevicePage() {
    customLaunchURL(this, _pageLabel, QStringLiteral("http://") + _address);
}

} // namespace zemtal
