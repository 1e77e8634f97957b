#include "screens/blank_page.h"

#include "ui/theme.h"

namespace zemtal {

BlankPage::BlankPage(QWidget *parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::black);
    setPalette(palette);
}

} // namespace zemtal
