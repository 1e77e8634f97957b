#include "gui/shell/main_screen.h"

#include "core/validator/app_state.h"
#include "gui/kit/busy_layer.h"
#include "gui/shell/header.h"
#include "gui/shell/lock_lost_notice.h"
#include "gui/shell/pages.h"
#include "gui/theme/theme.h"

#include <QVBoxLayout>

namespace zemtal {

MainScreen::MainScreen(QWidget *parent)
    : MainScreen(createPage, parent) {}

MainScreen::MainScreen(PageFactory createPage, QWidget *parent)
    : QWidget(parent)
    , _createPage(std::move(createPage))
    , _header(new CustomHeader(this))
    , _pageArea(new QWidget(this))
    , _overlay(nullptr) {
    setObjectName(QStringLiteral("mainScreen"));
    _pageArea->setObjectName(QStringLiteral("pageArea"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(new LockLostNotice(this));
    column->addWidget(_pageArea, 1);
    auto *pageLayout = new QVBoxLayout(_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    _overlay = new BusyLayer(QStringLiteral("Cargando"), _pageArea,
                             {.spinnerDiameter = 80,
                              .spinnerStroke = 5,
                              .textSize = theme::TextSize::Loading,
                              .spacing = 15,
                              .alpha = 179, // 70 %
                              .cornerRadius = 0});
    _overlay->setObjectName(QStringLiteral("loadingOverlay"));
    connect(_header, &CustomHeader::itemSelected, this, &MainScreen::onItemSelected);
    connect(&appState().isLoading, &ObservableFlag::changed, this, &MainScreen::showOverlay);

    _page = _createPage(_selectedPage);
    pageLayout->addWidget(_page);
    showOverlay(appState().isLoading.value());
}

void MainScreen::onItemSelected(Page page) {
    _header->setSelectedPage(page);
    if (page == _selectedPage && _page)
        return;
    _selectedPage = page;
    // The old page goes with all its state; operations it started run on without it.
    delete _page;
    _page = _createPage(page);
    _pageArea->layout()->addWidget(_page);
    _page->show(); // now, not on the next turn of the event loop
    _overlay->raise();
}

void MainScreen::showOverlay(bool loading) {
    _overlay->setVisible(loading);
    if (loading)
        _overlay->raise();
}

} // namespace zemtal
