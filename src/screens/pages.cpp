#include "screens/pages.h"

#include "screens/home_screen.h"
#include "screens/sync_devices_screen.h"
#include "screens/update_screen.h"
#include "screens/users_screen.h"

namespace zemtal {

QWidget *createPage(int index) {
    switch (index) {
    case 1:
        return new UsersScreen;
    case 2:
        return new SyncDevicesScreen;
    case 3:
        return new UpdateScreen;
    default: // 0: the header asks for nothing else
        return new HomeScreen;
    }
}

} // namespace zemtal
