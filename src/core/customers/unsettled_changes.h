#pragma once

// Customer changes awaiting confirmation. A change is written down (hikvision/unsettled.json)
// before its request goes to the validator; once the validator's answer, or the customer list,
// shows it carried out, it is journalled once and forgotten. One whose outcome is unknown (no
// answer, the list unreadable, the panel killed meanwhile) stays written down, however long it
// takes, and is settled later: at start, when the validator starts, before each
// synchronisation run, and every little while as long as any remain. Time alone never makes it
// "not made": a busy validator may carry a request out minutes late. It is not made only when
// the list shows so after every validator process that could still hold its request has ended
// (a stop or a start that ended them all), or at once when the request never reached the
// validator, or the validator refused it and the list shows it not made.
//
// One customer, one change at a time, in this order:
// - a change waits while the customer's earlier change is in flight (its request not ended);
// - then, for as long as a late validator is still likely to carry the earlier one out (twice a
//   request's time limit after its request ended, measured on the monotonic clock), it waits
//   and settles meanwhile, so the journal holds both in the order the validator made them;
// - after that it goes, and the earlier change stays written down until this one's outcome
//   settles it: the later change made supersedes every earlier one of that customer (the
//   customer now is as the later change left them, so the earlier is dropped, not journalled);
//   the later one not made leaves the earlier to the customer list. Of several unsettled
//   changes of one customer, the latest that the list shows made is journalled and the earlier
//   ones are superseded.
// A validator that carries out the earlier change after the later one is not followed: the
// journal keeps the later, which is what the staff asked for last.

#include "core/customers/unsettled_change.h"
#include "core/customers/unsettled_store.h"
#include "core/customers/user.h"
#include "core/support/write_failure.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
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
// take (how long a later change waits for an earlier one, how long a turn is awaited) follows
// the request time limits instead.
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
    // The customer's turn, once no earlier change of theirs is in flight or still likely to be
    // carried out late (see the order above); nothing when that did not come within four times
    // a request's time limit.
    QCoro::Task<std::optional<Turn>> awaitTurn(QString userId);

    // Writes the change down before its request is sent; the failure when it could not (then
    // nothing must be sent).
    QCoro::Task<std::optional<WriteFailure>> writeAhead(UnsettledChange change);
    // Journals the change the validator made and forgets it, with the customer's earlier
    // written-down changes, which it supersedes; once only, when `maybeJournalled` (it may have
    // been journalled before a crash). The failure when the journal could not take it: it then
    // stays written down and is journalled at a later settling.
    QCoro::Task<std::optional<WriteFailure>> journal(UnsettledChange change, bool maybeJournalled);
    // Forgets a change the validator did not make, and tells so (changeNotMade).
    QCoro::Task<> forgetNotMade(UnsettledChange change);
    // Tells of a change refused before anything was written down or sent.
    void tellNotMade(const UnsettledChange &change);

signals:
    void countChanged(int count);
    void waitingChanged();
    // A settling has ended.
    void settlingEnded();
    // The validator made a change to this customer (the id), which the journal now takes to the
    // terminals.
    void changeMade(const QString &userId);
    // The validator did not make this change (it was refused, never reached it, or the list
    // shows it not made once it can no longer be made), or it was refused before it was sent:
    // whoever asked for it must not go on believing it done.
    void changeNotMade(const zemtal::UnsettledChange &change);
    // The same, for a change whose road had already ended awaiting confirmation: nobody has
    // told the staff yet.
    void notMadeFoundLater(const zemtal::UnsettledChange &change);
    // A file of changes awaiting confirmation could not be decoded and was moved to `path`.
    void damagedFileKept(const QString &path);

private:
    // What this panel knows of a change's request, beyond the file.
    struct RequestMark {
        quint64 validatorEndsBefore = 0; // validatorEndsSeen() when it was about to be sent
        // Until when a later change of the customer waits for it; none while in flight.
        std::optional<QDeadlineTimer> orderedUntil;
    };

    UnsettledChanges();
    QCoro::Task<> settleOnce();
    QCoro::Task<> settleCustomer(QList<UnsettledChange> changes, const QList<User> &people,
                                 quint64 endsBeforeList);
    void know(const UnsettledFile &file);
    void recount();
    bool holds(const QString &userId) const;
    RequestMark markOf(const UnsettledChange &change) const;
    QList<UnsettledChange> earlierOfCustomer(const UnsettledChange &change) const;

    QList<UnsettledChange> _known; // the file as last read or written
    // Each known change's mark, by keyOf(); made when it is written down, or first read.
    QHash<QString, RequestMark> _marks;
    QSet<QString> _inFlight; // customers whose change holds its turn
    QSet<QString> _waiting;
    int _count = 0;
    bool _settling = false;
    bool _settleAgain = false;
    bool _started = false;
    QTimer _retry;
};

} // namespace zemtal
