#include "core/customers/unsettled_changes.h"
#include "core/journal/auto_delivery.h"
#include "core/journal/sync_service.h"
#include "core/validator/validator_life.h"
#include "gui/shell/my_app.h"
#include "gui/shell/single_panel.h"
#include "gui/sync/sync_run_toasts.h"
#include "gui/theme/theme.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    // First of all, so that even Qt's complaints while it starts reach the log.
    const zemtal::PanelLog log(zemtal::panelLogPath());
    QApplication application(argc, argv);
    QApplication::setApplicationName(zemtal::applicationTitle);
    zemtal::theme::useTypefaceThroughout();

    const zemtal::PanelClaim claim = zemtal::claimWorkDirectory();
    if (claim.alreadyOpen)
        return zemtal::giveWayToRunningPanel(claim);

    // Whatever ends the program, Windows' session end included, the log keeps its last lines.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&log] { log.flush(); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, [&log] { log.flush(); });

    zemtal::MyApp app;
    zemtal::bringForwardWhenStartedAgain(claim, &app);
    zemtal::prepareWindow(&app); // runs beside the event loop; nothing waits for it
    // Changes a panel that died left unconfirmed reach the journal before anything else.
    zemtal::UnsettledChanges::instance().startSettling();
    // A damaged journal is mended, and told, before the staff look for what is pending.
    zemtal::getSyncRegisters();
    // Changes reach the terminals with no click, from the moment the validator runs.
    zemtal::AutoDelivery delivery;
    zemtal::announceUndoneDeliveries(delivery);
    delivery.start();
    // One left running by an earlier panel is running: the staff need not start it again.
    zemtal::ValidatorLife::instance().lookForRunning();
    return QApplication::exec();
}
