#pragma once

// Drives the real window as the staff would: the customers page's add-customer form with a
// face captured on a terminal, a customer card's delete button and its confirmation, the sync
// page's button. Each action waits (bounded) for the outcome the panel shows.

#include "change_ledger.h"
#include "toast_recorder.h"

#include <QString>

#include <optional>

class QRandomGenerator;

namespace zemtal {
class MyApp;
class UsersScreen;
} // namespace zemtal

namespace zemtal::soak {

class PanelDriver {
public:
    PanelDriver(MyApp &window, test::ToastRecorder &toasts);

    Outcome addCustomer(const QString &id, const QString &name);
    Outcome deleteCustomer(const QString &id);
    // One of the customers the customers page lists; nothing when it lists none (or could not
    // load them).
    std::optional<QString> pickListedCustomer(QRandomGenerator &random);
    // Presses the sync page's button, unless a run goes on or nothing is pending. True when a
    // run started.
    bool startSynchronisation();
    // Runs synchronisations one after another until the journal is empty; false when it is
    // not after `runs` of them.
    bool synchroniseUntilDone(int runs);

private:
    UsersScreen *showCustomers();
    // The first of these texts shown since the toasts were last cleared, awaited.
    std::optional<QString> awaitOutcome(const QStringList &texts);

    MyApp &_window;
    test::ToastRecorder &_toasts;
};

} // namespace zemtal::soak
