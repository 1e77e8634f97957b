#include "screens/pages.h"

#include "screens/blank_page.h"
#include "screens/home_screen.h"
#include "screens/sync_devices_screen.h"
#include "screens/update_screen.h"

namespace zemtal {

QWidget *createPage(int index) {
    switch (index) {
    case 0:
        return new HomeScreen;
    case 2:
        return new SyncDevicesScreen;
    case 3:
        return new UpdateScreen;
    default:
        return new BlankPage;
    }
}

} // namespace zemtal
