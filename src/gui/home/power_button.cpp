#include "gui/home/power_button.h"

#include "core/validator/validator_life.h"
#include "gui/common/server_utils.h"
#include "gui/kit/fade.h"
#include "gui/kit/keyboard_focus.h"
#include "gui/kit/toast.h"
#include "gui/theme/icons.h"
#include "gui/theme/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace zemtal {

namespace {

constexpr QSize boxSize{250, 161};
constexpr qreal boxRadius = 16;
constexpr int circleDiameter = 80;
constexpr qreal circleBorder = 2;
constexpr int symbolSize = 40;
constexpr int gapBelowCircle = 16;
constexpr QSize compactBoxSize{250, 48};
constexpr qreal compactBoxRadius = 12;
constexpr int compactCircleDiameter = 32;
constexpr int compactSymbolSize = 18;
constexpr int compactGapAfterCircle = 12;

QString labelFor(ValidatorState state) {
    switch (state) {
    case ValidatorState::Running:
        return QStringLiteral("VALIDADOR ACTIVO");
    case ValidatorState::Foreign:
        return QStringLiteral("VALIDADOR DE OTRA CUENTA");
    case ValidatorState::Stopped:
    case ValidatorState::Starting:
    case ValidatorState::Stopping:
    case ValidatorState::Failed:
        break;
    }
    return QStringLiteral("VALIDADOR INACTIVO");
}

ValidatorState lifeState() {
    return ValidatorLife::instance().state();
}

QFont labelFont() {
    return theme::font(theme::TextSize::Large, QFont::Medium);
}

} // namespace

PowerButton::PowerButton(QWidget *parent)
    : QAbstractButton(parent)
    , _hover(new Fade(this))
    , _keyboard(new KeyboardFocus(this, [this] { click(); })) {
    setObjectName(QStringLiteral("powerButton"));
    _hover->followHover();
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ValidatorLife::instance(), &ValidatorLife::stateChanged, this,
            [this](ValidatorState state) { showState(state); });
    connect(this, &QAbstractButton::clicked, this, &PowerButton::changeState);
    showState(lifeState());
}

QSize PowerButton::sizeHint() const {
    return _compact ? compactBoxSize : boxSize;
}

void PowerButton::setCompact(bool compact) {
    if (_compact == compact)
        return;
    _compact = compact;
    updateGeometry();
    update();
}

void PowerButton::showState(ValidatorState state) {
    setAccessibleName(labelFor(state));
    // Whose it is stays in reach: a notification lasts two seconds.
    setToolTip(state == ValidatorState::Foreign
                   ? foreignValidatorText(ValidatorLife::instance().foreignWorkDirectory())
                   : QString());
    update();
}

QCoro::Task<> PowerButton::changeState() {
    QPointer<PowerButton> guard(this);
    switch (ValidatorLife::instance().state()) {
    case ValidatorState::Running:
        co_await stopServer(this);
        break;
    case ValidatorState::Stopped:
    case ValidatorState::Failed:
        co_await startServer(this);
        break;
    case ValidatorState::Foreign:
        // No start: it would end the other account's validator first.
        showErrorToast(this,
                       foreignValidatorText(ValidatorLife::instance().foreignWorkDirectory()));
        co_return;
    case ValidatorState::Starting:
    case ValidatorState::Stopping:
        co_return; // the one under way decides
    }
    if (guard)
        update();
}

void PowerButton::paintEvent(QPaintEvent *) {
    const ValidatorState state = lifeState();
    const QColor colour = state == ValidatorState::Running ? theme::success : theme::danger;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal radius = _compact ? compactBoxRadius : boxRadius;
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(box, mix(Qt::transparent, theme::pageHover, _hover->level()));
    painter.setPen(QPen(colour, 1));
    painter.drawPath(box);

    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int diameter = _compact ? compactCircleDiameter : circleDiameter;
    const int symbolSide = _compact ? compactSymbolSize : symbolSize;
    // Full: the circle above the text; compact: the circle left of it, the pair centred.
    QRectF circle;
    QRect text;
    if (_compact) {
        const int textWidth = metrics.horizontalAdvance(labelFor(state));
        const int left = (width() - diameter - compactGapAfterCircle - textWidth) / 2;
        circle = QRectF(left, (height() - diameter) / 2.0, diameter, diameter);
        text = QRect(left + diameter + compactGapAfterCircle, 0, textWidth, height());
    } else {
        const int top = (height() - diameter - gapBelowCircle - metrics.height()) / 2;
        circle = QRectF((width() - diameter) / 2.0, top, diameter, diameter);
        text = QRect(0, top + diameter + gapBelowCircle, width(), metrics.height());
    }
    painter.setPen(QPen(colour, circleBorder));
    painter.drawEllipse(
        circle.adjusted(circleBorder / 2, circleBorder / 2, -circleBorder / 2, -circleBorder / 2));
    const QRect symbol(QPoint(int(circle.center().x()) - symbolSide / 2,
                              int(circle.center().y()) - symbolSide / 2),
                       QSize(symbolSide, symbolSide));
    painter.drawPixmap(symbol,
                       icons::cached(icons::power, symbol.size(), colour, devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(text, Qt::AlignCenter, labelFor(state));
    _keyboard->paintRing(painter, QRectF(rect()).adjusted(4, 4, -4, -4), radius - 4);
}

} // namespace zemtal
