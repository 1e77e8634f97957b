#include "gui/home/home_screen.h"

#include "core/devices/devices_service.h"
#include "gui/common/hikvisions_status.h"
#include "gui/home/esp_widget.h"
#include "gui/home/power_button.h"
#include "gui/home/view_button.h"
#include "gui/shell/url.h"
#include "gui/theme/icons.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zemtal {

namespace {

constexpr int pageMargin = 32;
constexpr int sectionGap = 20;
constexpr int buttonGap = 20;
constexpr int compactPageMargin = 8;
constexpr int compactSectionGap = 6;
constexpr int compactButtonGap = 10;

} // namespace

EspsStatus::EspsStatus(QWidget *parent)
    : DevicePanel(title, DeviceList::Doors, parent) {
    setObjectName(QStringLiteral("espsStatus"));
    reload();
}

QWidget *EspsStatus::makeTile(const Device &device) {
    return new EspWidget(device.name, device.ip);
}

ViewsButtons::ViewsButtons(QWidget *parent)
    : QWidget(parent)
    , _column(new QVBoxLayout(this)) {
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(buttonGap);
    _column->addStretch();
    // The page goes along for the notifications; it may be gone when they are shown.
    const QPointer<QWidget> page(this);
    _buttons = {new ViewButton(
                    icons::shield, QStringLiteral("Vista de Administradores"),
                    [page] { return launchAdminURL(page); }, this),
                new ViewButton(
                    icons::people, QStringLiteral("Vista de Clientes"),
                    [page] { return launchClientsURL(page); }, this)};
    for (ViewButton *button : std::as_const(_buttons))
        _column->addWidget(button);
}

void ViewsButtons::setCompact(bool compact) {
    _column->setDirection(compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _column->setSpacing(compact ? compactButtonGap : buttonGap);
    for (ViewButton *button : std::as_const(_buttons))
        button->setCompact(compact);
}

HomeScreen::HomeScreen(QWidget *parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("homeScreen"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setStyleSheet(sheets::scrollBar(
        {.track = theme::page, .handle = theme::homeScrollHandle, .minimumHandleLength = 40}));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::page);
    palette.setColor(QPalette::Base, theme::page);
    setPalette(palette);
    setBackgroundRole(QPalette::Window);

    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    page->setPalette(palette);
    _centring = new QHBoxLayout(page);
    _centring->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);

    auto *content = new QWidget(page);
    content->setMaximumWidth(maximumContentWidth);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(sectionGap);

    // The row is as high as its taller button; the panels below take no height from it.
    auto *top = new QWidget(content);
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    _power = new PowerButton(top);
    topRow->addWidget(_power, 0, Qt::AlignTop);
    topRow->addStretch();
    _views = new ViewsButtons(top);
    topRow->addWidget(_views);
    _column->addWidget(top);
    _doors = new EspsStatus(content);
    _column->addWidget(_doors);
    _terminals = new HikvisionsStatus(HikvisionsStatus::Place::Home, content);
    _column->addWidget(_terminals);
    _column->addStretch();

    // The content takes all the width up to its maximum; the rest goes evenly to both sides.
    _centring->addStretch(1);
    _centring->addWidget(content, 10000);
    _centring->addStretch(1);
    setWidget(page);
}

void HomeScreen::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    setCompact(viewport()->height() < fullLayoutHeight);
}

void HomeScreen::setCompact(bool compact) {
    if (_compact == compact)
        return;
    _compact = compact;
    const int margin = compact ? compactPageMargin : pageMargin;
    _centring->setContentsMargins(margin, margin, margin, margin);
    _column->setSpacing(compact ? compactSectionGap : sectionGap);
    _power->setCompact(compact);
    _views->setCompact(compact);
    _doors->setCompact(compact);
    _terminals->setCompact(compact);
}

} // namespace zemtal
