#include "gui/common/device_tile.h"

#include "core/devices/reachability_watch.h"
#include "gui/common/reachability_wording.h"
#include "gui/kit/fade.h"
#include "gui/shell/url.h"
#include "gui/theme/icons.h"
#include "gui/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace zemtal {

namespace {

constexpr int padding = 6;
constexpr qreal cornerRadius = 5;
constexpr int hoverAlpha = 20;
// An old answer is drawn faded until the tile's own check confirms or corrects it.
constexpr int unconfirmedAlpha = 150;

const QString checkingText = QStringLiteral("Comprobando…");

QRect wrapArea(int lines, const QFontMetrics &metrics) {
    return {0, 0, DeviceTile::columnWidth, lines * metrics.height()};
}

} // namespace

DeviceTile::DeviceTile(QString address, QString name, QString pageLabel, QWidget *parent)
    : QAbstractButton(parent)
    , _address(std::move(address))
    , _name(std::move(name))
    , _pageLabel(std::move(pageLabel))
    , _reachability(new ReachabilityWatch(_address, this))
    , _hover(new Fade(this)) {
    setAccessibleName(_name);
    _hover->followHover();
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &DeviceTile::openDevicePage);
    connect(_reachability, &ReachabilityWatch::checked, this, &DeviceTile::showLines);
    connect(_reachability, &ReachabilityWatch::lastKnownChanged, this, &DeviceTile::showLines);
    // The subclass's own lines are not there yet; it shows them again once built.
    setAccessibleDescription(checkingText);
}

bool DeviceTile::isOnline() const {
    return _reachability->isReachable();
}

bool DeviceTile::isConfirmed() const {
    return _reachability->confirmed();
}

QFont DeviceTile::nameFont() {
    return theme::font(theme::TextSize::Small);
}

QFont DeviceTile::detailFont() {
    return theme::font(theme::TextSize::Fine);
}

QList<DeviceTile::Line> DeviceTile::lines() const {
    const auto known = _reachability->lastKnown();
    const bool confirmed = _reachability->confirmed();
    QColor state = !known ? theme::muted : known->reachable ? theme::success : theme::danger;
    if (known && !confirmed)
        state = theme::withAlpha(state, unconfirmedAlpha);
    QList<Line> result{{_name, nameFont(), state}, {_address, detailFont(), theme::muted}};
    if (known && !known->reachable)
        result.append({unreachableSinceText(known->since, QDateTime::currentDateTime()),
                       detailFont(), state, 2});
    else if (!confirmed)
        result.append({checkingText, detailFont(), theme::muted});
    return result;
}

QStringList DeviceTile::lineTexts() const {
    QStringList texts;
    for (const Line &line : lines())
        texts.append(line.text);
    return texts;
}

void DeviceTile::setCompact(bool compact) {
    if (_compact == compact)
        return;
    _compact = compact;
    updateGeometry();
    update();
}

int DeviceTile::lineHeight(const Line &line) {
    const QFontMetrics metrics(line.font);
    if (line.maxLines == 1)
        return metrics.height();
    return std::min(metrics
                        .boundingRect(wrapArea(line.maxLines, metrics),
                                      Qt::AlignHCenter | Qt::TextWordWrap, line.text)
                        .height(),
                    line.maxLines * metrics.height());
}

QSize DeviceTile::sizeHint() const {
    int height = pictureSize().height() + gapBelowPicture();
    for (const Line &line : lines())
        height += lineHeight(line);
    return {columnWidth + 2 * padding, height + 2 * padding};
}

void DeviceTile::showLines() {
    const QStringList texts = lineTexts();
    // The name and the address may be cut on the tile; the tooltip gives everything whole.
    setToolTip(texts.join(QLatin1Char('\n')));
    setAccessibleDescription(texts.mid(2).join(QStringLiteral(". ")));
    updateGeometry();
    update();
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
        const int height = lineHeight(line);
        const QRect area(padding, top, columnWidth, height);
        if (line.maxLines == 1) {
            painter.drawText(area, Qt::AlignCenter,
                             metrics.elidedText(line.text, Qt::ElideRight, columnWidth));
        } else {
            // Beyond its lines the text is cut; the tooltip has it whole.
            painter.setClipRect(area);
            painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, line.text);
            painter.setClipping(false);
        }
        top += height;
    }
}

void DeviceTile::setCheckPeriod(std::chrono::milliseconds period) {
    _reachability->setPeriod(period);
}

void DeviceTile::showEvent(QShowEvent *event) {
    QAbstractButton::showEvent(event);
    _reachability->start();
}

void DeviceTile::openDevicePage() {
    customLaunchURL(this, _pageLabel, QStringLiteral("http://") + _address);
}

} // namespace zemtal
