#pragma once

// What the journal still owes each customer: the terminals that lack one of their changes,
// and those that refused one. Follows the journal and the runs' refusals, and is read at every
// painting of a customer's card, so a lookup costs one hash search.

#include "core/devices/device.h"
#include "core/journal/sync_refusal.h"
#include "core/journal/sync_register.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>

namespace zemtal {

// The terminals (by name, in the order of the terminal list) still owed a change of a customer.
struct CustomerOwed {
    QStringList pending; // lacking it, not refused
    QStringList refused;
};

// One of a customer's changes in the journal, and the terminals listed now that lack it.
struct OwedChange {
    SyncAction action = SyncAction::Add;
    QList<std::int64_t> lacking;
};

// What is owed, worked out from the journal, the terminals listed and the refusals.
struct OwedView {
    QHash<QString, CustomerOwed> byCustomer;   // only customers owed something
    QHash<QString, QList<OwedChange>> changes; // every change of the journal, by customer
    QList<Device> terminals;
};
OwedView owedBy(const QList<SyncRegister> &journal, const QList<Device> &terminals,
                const QList<SyncRefusal> &refusals);

class OwedChanges : public QObject {
    Q_OBJECT
public:
    // The one instance, created on first use. Use only on the UI thread.
    static OwedChanges &instance();

    // Reads the journal now, and again after every store of it and every change of the
    // refusals. A call after the first only reads it now.
    void follow();

    // Nothing for a customer owed nothing.
    CustomerOwed owedTo(const QString &userId) const { return _view.byCustomer.value(userId); }
    const OwedView &view() const { return _view; }

signals:
    void changed();

private:
    OwedChanges();
    QCoro::Task<> refresh();

    OwedView _view;
    QTimer _soon; // a burst of stores reads the journal once
    bool _following = false;
    bool _refreshing = false;
    bool _again = false;
};

} // namespace zemtal
