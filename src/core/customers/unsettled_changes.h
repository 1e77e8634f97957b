#pragma once

// Customer changes awaiting confirmation. A change is written down (hikvision/unsettled.json)
// before its request goes to the validator; once the validator's answer, or the customer list,
// shows it carried out, it is journalled once and forgotten, and one the list shows not carried
// out is forgotten. One that can't be told yet (no answer, the list unreadable, the panel
// killed meanwhile) stays written down and is settled later: at start, when the validator
// starts, before each synchronisation run, and every little while as long as any remain.
//
// One customer, one change at a time: a change to a customer whose earlier change is in flight
// or unsettled waits for it, so the journal holds each customer's changes in the order the
// validator made them.

#include "core/customers/unsettled_change.h"
#include "core/customers/unsettled_store.h"
#include "core/customers/user.h"
#include "core/support/write_failure.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>

namespace zemtal {

struct SettlingTimes {
    // While changes remain unsettled, how often they are settled again.
    std::chrono::milliseconds retryEvery{std::chrono::seconds(30)};
    // How often a change waiting for an earlier one of the same customer looks again.
    std::chrono::milliseconds turnPoll{std::chrono::seconds(2)};
};
// The times every settling uses; tests shorten them. What depends on how long the validator may
// take (how long a change stays possible, how long a turn is awaited) follows the request time
// limits instead.
SettlingTimes &settlingTimes();

// Whether the customer list shows the change made: the added customer there under its name,
// the deleted one gone.
bool listShows(const UnsettledChange &change, const QList<User> &people);

class UnsettledChanges : public QObject {
    Q_OBJECT
public:
    static UnsettledChanges &instance();

    // Changes awaiting confirmation, those still waiting for their answer aside.
    int count() const { return _count; }
    // Customers (ids) whose change waits for an earlier change of theirs to settle.
    QStringList waitingCustomers() const { return _waiting.values(); }

    // Settles now, and from now on when the validator starts and while any remain. Called once,
    // when the panel starts.
    void startSettling();
    // Settles every change not waiting for its answer; a settling already going on is awaited,
    // then made once more. Never throws.
    QCoro::Task<> settle();

    // The right to change one customer, held while the change goes on; let go when it dies.
    class Turn {
    public:
        Turn(UnsettledChanges *owner, QString userId);
        Turn(Turn &&other) noexcept;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();

    private:
        void release();

        UnsettledChanges *_owner;
        QString _customerId;
    };
    // The customer's turn, once no earlier change of theirs is in flight or unsettled; nothing
    // when that did not come within three times a request's time limit.
    QCoro::Task<std::optional<Turn>> awaitTurn(QString userId);

    // Writes the change down before its request is sent; the failure when it could not (then
    // nothing must be sent).
    QCoro::Task<std::optional<WriteFailure>> writeAhead(UnsettledChange change);
    // Journals the change the validator made and forgets it; once only, when `maybeJournalled`
    // (it may have been journalled before a crash). The failure when the journal could not take
    // it: it then stays written down and is journalled at a later settling.
    QCoro::Task<std::optional<WriteFailure>> journal(UnsettledChange change, bool maybeJournalled);
    // Forgets a change the validator did not make.
    QCoro::Task<> forget(UnsettledChange change);

signals:
    void countChanged(int count);
    void waitingChanged();
    // A settling has ended.
    void settlingEnded();
    // The validator made a change to this customer (the id), which the journal now takes to the
    // terminals.
    void changeMade(const QString &userId);
    // The validator did not make this change (the customer list shows it not made): whoever
    // asked for it must not go on believing it done.
    void changeNotMade(const zemtal::UnsettledChange &change);
    // A file of changes awaiting confirmation could not be decoded and was moved to `path`.
    void damagedFileKept(const QString &path);

private:
    UnsettledChanges();
    QCoro::Task<> settleOnce();
    void know(const UnsettledFile &file);
    void recount();
    bool holds(const QString &userId) const;

    QList<UnsettledChange> _known; // the file as last read or written
    QSet<QString> _inFlight;       // customers whose change holds its turn
    QSet<QString> _waiting;
    int _count = 0;
    bool _settling = false;
    bool _settleAgain = false;
    bool _started = false;
    QTimer _retry;
};

} // namespace zemtal
