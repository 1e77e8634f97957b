#include "screens/pages.h"

#include "screens/blank_page.h"
#include "screens/users_screen.h"

namespace zemtal {

QWidget *createPage(int index) {
    switch (index) {
    case 1:
        return new UsersScreen;
    default:
        return new BlankPage;
    }
}

} // namespace zemtal
