#include "screens/pages.h"

#include "screens/blank_page.h"

namespace zemtal {

QWidget *createPage(int index) {
    switch (index) {
    default:
        return new BlankPage;
    }
}

} // namespace zemtal
