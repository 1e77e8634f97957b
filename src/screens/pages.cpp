#include "screens/pages.h"

#include "screens/blank_page.h"
#include "screens/update_screen.h"

namespace zemtal {

QWidget *createPage(int index) {
    switch (index) {
    case 3:
        return new UpdateScreen;
    default:
        return new BlankPage;
    }
}

} // namespace zemtal
