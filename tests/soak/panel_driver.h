#pragma once

// Drives the real window as the staff would: the customers page's add-customer form with a
// face captured on a terminal, a customer card's delete button and its confirmation, the sync
// page's button. Each change is written in the ledger before it is asked for, and what the
// panel said of it (awaited, bounded) once it says it.

#include "change_ledger.h"
#include "ledger_writer.h"
#include "toast_recorder.h"

#include <QPointer>
#include <QString>

#include <optional>

class QRandomGenerator;

namespace zemtal {
class AddUserForm;
class MyApp;
class UsersScreen;
} // namespace zemtal

namespace zemtal::soak {

class PanelDriver {
public:
    PanelDriver(MyApp &window, test::ToastRecorder &toasts, LedgerWriter &ledger);

    Outcome addCustomer(const QString &id, const QString &name);
    Outcome deleteCustomer(const QString &id);
    // Deletes a listed customer and adds one of the same id while the deletion is in flight.
    // True when the addition was asked for before the panel said how the deletion went.
    bool deleteAndAddAgain(const QString &id, const QString &name);
    // One of the customers the customers page lists; nothing when it lists none (or could not
    // load them).
    std::optional<QString> pickListedCustomer(QRandomGenerator &random);
    // Presses the sync page's button, unless a run goes on or nothing is pending. True when a
    // run started.
    bool startSynchronisation();
    // Waits, pressing nothing, until the panel has delivered the whole journal by itself; the
    // staff's part is only to drop the deletions terminals refused. False when the journal still
    // holds a change after `limitMs`.
    bool awaitDeliveryWithNoClick(int limitMs);

private:
    UsersScreen *showCustomers();
    // Drops, as the staff do once the page says why, the deletions a terminal refused.
    void dropRefusedDeletions();
    // Opens the add-customer form, captures a face and asks for the addition: the form, left
    // open, or nothing when it could not get as far (the form is then closed).
    QPointer<AddUserForm> askAddition(const QString &id, const QString &name);
    // Presses the customer's delete button and confirms; false when it could not.
    bool askDeletion(const QString &id);
    void close(QPointer<AddUserForm> form);
    // What the panel said of each change, asked in this order since notification `since`,
    // awaited; each recorded in the ledger.
    QList<Outcome> awaitOutcomes(qsizetype since,
                                 const QList<std::pair<ChangeKind, QString>> &changes);
    QStringList notificationsSince(qsizetype since) const;

    MyApp &_window;
    test::ToastRecorder &_toasts;
    LedgerWriter &_ledger;
};

} // namespace zemtal::soak
