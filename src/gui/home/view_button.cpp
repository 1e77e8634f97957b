#include "gui/home/view_button.h"

#include "gui/kit/fade.h"
#include "gui/kit/keyboard_focus.h"
#include "gui/theme/icons.h"
#include "gui/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace zemtal {

namespace {

constexpr QSize boxSize{320, 68};
constexpr qreal boxRadius = 10;
constexpr int iconSide = 40;
constexpr int sidePadding = 20;
constexpr int gapAfterIcon = 20;
constexpr QSize compactBoxSize{300, 48};
constexpr int compactIconSide = 26;
constexpr int compactSidePadding = 14;
constexpr int compactGapAfterIcon = 12;

} // namespace

ViewButton::ViewButton(const QString &icon, const QString &label, Action action, QWidget *parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _action(std::move(action))
    , _hover(new Fade(this))
    , _pressed(new Fade(this))
    , _keyboard(new KeyboardFocus(this, [this] { click(); })) {
    setText(label);
    setObjectName(QStringLiteral("viewButton:") + label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _hover->followHover();
    // The pressed look lasts while the button is held down: it also ends when the press is
    // dragged away, the focus leaves or the button is disabled.
    connect(this, &QAbstractButton::pressed, _pressed, [this] { _pressed->setOn(true); });
    connect(this, &QAbstractButton::released, _pressed, [this] { _pressed->setOn(false); });
    connect(this, &QAbstractButton::clicked, this, [this] { _action(); });
}

QSize ViewButton::sizeHint() const {
    return _compact ? compactBoxSize : boxSize;
}

void ViewButton::setCompact(bool compact) {
    if (_compact == compact)
        return;
    _compact = compact;
    updateGeometry();
    update();
}

void ViewButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
    const QColor background = mix(mix(theme::page, theme::accentDeep, _hover->level()),
                                  theme::accentLight, _pressed->level());
    painter.fillPath(box, background);
    painter.setPen(QPen(theme::accent, 1));
    painter.drawPath(box);

    const QColor foreground = mix(theme::text, theme::textOnAccent, _hover->level());
    const int side = _compact ? compactIconSide : iconSide;
    const int padding = _compact ? compactSidePadding : sidePadding;
    const QRect icon(padding, (height() - side) / 2, side, side);
    // Only the colour changes along the hover fade: tint the one rendering of the picture.
    painter.drawPixmap(
        icon, icons::tinted(icons::cached(_icon, icon.size(), QColor(), devicePixelRatioF()),
                            foreground));
    painter.setFont(
        theme::font(theme::TextSize::Large, _hover->isOn() ? QFont::Normal : QFont::Light));
    painter.setPen(foreground);
    const int textLeft = icon.right() + 1 + (_compact ? compactGapAfterIcon : gapAfterIcon);
    painter.drawText(QRect(textLeft, 0, width() - textLeft - padding, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    _keyboard->paintRing(painter, QRectF(rect()).adjusted(4, 4, -4, -4), boxRadius - 4);
}

} // namespace zemtal
