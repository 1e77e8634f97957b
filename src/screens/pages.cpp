#include "screens/pages.h"

#include "screens/blank_page.h"
#include "screens/home_screen.h"

namespace zemtal {

QWidget *createPage(int index) {
    switch (index) {
    case 0:
        return new HomeScreen;
    default:
        return new BlankPage;
    }
}

} // namespace zemtal
