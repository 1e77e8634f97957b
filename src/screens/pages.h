#pragma once

#include <QWidget>

namespace zemtal {

// The pages of the main screen by index: 0 home, 1 customers, 2 synchronisation, 3 update.
QWidget *createPage(int index);

} // namespace zemtal
