#include "gui/kit/toast.h"

#include "gui/kit/toast_bar.h"
#include "gui/theme/theme.h"

#include <QApplication>
#include <QEasingCurve>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace zemtal {

namespace {

constexpr int maxWidth = 400;
constexpr int outerMargin = 10;
constexpr int innerSpace = 16;
constexpr int cornerRadius = 8;
constexpr int swipeDistance = 20;

QPointer<QWidget> &host() {
    static QPointer<QWidget> window;
    return window;
}

void show(ToastKind kind, QWidget *context, const QString &message) {
    QWidget *window = host() ? host().data() : (context ? context->window() : nullptr);
    // A modal dialog laid over the whole window would hide the bar beneath it.
    // Without a widget application (a console tool, a headless test) there is none.
    QWidget *modal = qobject_cast<QApplication *>(QCoreApplication::instance())
                         ? QApplication::activeModalWidget()
                         : nullptr;
    QWidget *over = modal && modal->property(coversWindowProperty).toBool() ? modal : window;
    if (over)
        new ToastBar(kind, message, over, window);
    emit toastEvents().shown(kind, message);
}

// An error bar is never covered by an ordinary one: a success shown at the same moment as a
// failure would hide the only sign of it.
void keepErrorsOnTop(ToastBar *bar) {
    if (bar->kind() == ToastKind::Error)
        return;
    for (ToastBar *other :
         bar->parentWidget()->findChildren<ToastBar *>(Qt::FindDirectChildrenOnly))
        if (other != bar && other->kind() == ToastKind::Error) {
            bar->stackUnder(other);
            return; // the earliest error: every later one is above it already
        }
}

} // namespace

void showToast(QWidget *context, const QString &message) {
    show(ToastKind::Ordinary, context, message);
}

void showErrorToast(QWidget *context, const QString &message) {
    show(ToastKind::Error, context, message);
}

ToastTimings &toastTimings() {
    static ToastTimings timings;
    return timings;
}

void setToastHost(QWidget *window) {
    host() = window;
}

ToastEvents &toastEvents() {
    static ToastEvents events;
    return events;
}

ToastBar::ToastBar(ToastKind kind, const QString &message, QWidget *over, QWidget *window)
    : QWidget(over)
    , _kind(kind)
    , _window(window)
    , _label(new QLabel(message, this))
    , _slide(new QPropertyAnimation(this, "pos", this)) {
    setObjectName(kind == ToastKind::Error ? QStringLiteral("errorToast")
                                           : QStringLiteral("toast"));
    setAccessibleName(message);
    setAttribute(Qt::WA_StyledBackground, false);

    _label->setFont(theme::font(theme::TextSize::Message));
    _label->setTextFormat(Qt::PlainText);
    _label->setAlignment(Qt::AlignCenter);
    _label->setWordWrap(true);
    theme::setTextColour(_label, kind == ToastKind::Error ? theme::text : theme::textOnAccent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(innerSpace, innerSpace, innerSpace, innerSpace);
    layout->addWidget(_label);

    fitToWindow();
    const int x = centredX();
    move(x, over->height());
    show();
    raise();
    keepErrorsOnTop(this);
    over->installEventFilter(this);

    const ToastTimings timings = toastTimings();
    _slide->setDuration(int(timings.slide.count()));
    _slide->setEasingCurve(QEasingCurve::OutCirc);
    _slide->setStartValue(QPoint(x, over->height()));
    _slide->setEndValue(QPoint(x, shownY()));
    _slide->start();
    QTimer::singleShot(timings.shown, this, &ToastBar::slideOut);
}

// The dialog the bar was shown over is closing: the bar finishes its time on the window.
void ToastBar::moveToWindow() {
    parentWidget()->removeEventFilter(this);
    const int fromBottom = parentWidget()->height() - y();
    setParent(_window);
    fitToWindow();
    placeAt(_window->height() - fromBottom);
    show();
    raise();
    keepErrorsOnTop(this);
    _window->installEventFilter(this);
}

// Keeps the bar at the bottom centre of its parent, at `y` now; a slide under way ends there.
void ToastBar::placeAt(int y) {
    const int x = centredX();
    const int endY = _leaving ? parentWidget()->height() : shownY();
    _slide->setStartValue(QPoint(x, _slide->startValue().toPoint().y()));
    _slide->setEndValue(QPoint(x, endY));
    move(x, _slide->state() == QAbstractAnimation::Running ? y : endY);
}

void ToastBar::fitToWindow() {
    const int width = qMin(maxWidth, parentWidget()->width() - 2 * outerMargin);
    setFixedWidth(qMax(width, 2 * innerSpace));
    const int forWidth = layout()->heightForWidth(this->width());
    setFixedHeight(forWidth > 0 ? forWidth : sizeHint().height());
}

int ToastBar::centredX() const {
    return (parentWidget()->width() - width()) / 2;
}

// A window resized while the bar shows: the bar keeps its place at the bottom centre, and
// a slide under way ends there.
bool ToastBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        fitToWindow();
        placeAt(y());
    } else if (watched == parentWidget() && event->type() == QEvent::Hide && _window &&
               parentWidget() != _window) {
        moveToWindow();
    }
    return QWidget::eventFilter(watched, event);
}

QString ToastBar::message() const {
    return _label->text();
}

int ToastBar::shownY() const {
    return parentWidget()->height() - outerMargin - height();
}

void ToastBar::slideOut() {
    _leaving = true;
    _slide->stop();
    _slide->setStartValue(pos());
    _slide->setEndValue(QPoint(x(), parentWidget()->height()));
    connect(_slide, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    _slide->start();
}

void ToastBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_kind == ToastKind::Error ? theme::dangerBar : theme::secondaryAccent);
    painter.drawRoundedRect(rect(), cornerRadius, cornerRadius);
}

void ToastBar::mousePressEvent(QMouseEvent *event) {
    _pressY = qRound(event->globalPosition().y());
}

void ToastBar::mouseMoveEvent(QMouseEvent *event) {
    if (_pressY >= 0 && qRound(event->globalPosition().y()) - _pressY >= swipeDistance) {
        hide();
        deleteLater();
    }
}

} // namespace zemtal
