#pragma once

// The sync journal: the customer changes that terminals still have to receive, kept in
// sync.json oldest first, and the requests that hand one change to one terminal.
//
// Journal operations never overlap: every one of them, from its read to the end of its
// write, passes one application-wide gate in the order they were called. None throws;
// each reports its failure on the console and gives its failure result.

#include "core/customers/user.h"
#include "core/devices/device.h"
#include "core/journal/sync_register.h"
#include "core/validator/validator_answer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace zemtal {

// The whole journal in file order; empty when it cannot be read. One that cannot be decoded is
// mended first, as every journal operation mends it (journal_recovery.h): its whole changes
// before the damage.
QCoro::Task<QList<SyncRegister>> getSyncRegisters();

// Appends a register for the user's change, signed by no terminal.
// False when the journal could not be stored (the console says why): the terminals would
// then never receive the change.
QCoro::Task<bool> addSyncRegister(SyncAction action, User user);

// The same, unless the journal's last register for that customer already is this action: a
// change whose answer never came, found carried out, is journalled once however often it is
// looked for.
QCoro::Task<bool> addSyncRegisterUnlessPending(SyncAction action, User user);

// One terminal's receipt of a change: the register at `index` (from 0) of the journal, which
// held the change `applied` (action, customer id and name) when it was sent.
struct SyncReceipt {
    qsizetype index = 0;
    Device terminal;
    SyncRegister applied;
};

// Signs the receipts in the journal, in their order, in one store. A receipt is signed only
// while its register still is the change applied, so a journal changed meanwhile is never
// signed for a change the terminal did not receive; once one of a terminal's receipts is not,
// none of that terminal's later receipts is either, so what a terminal has signed never skips
// a change it lacks. Gives the receipts left unsigned: all of them, with nothing stored, when
// the journal cannot be read or stored (the console says why).
QCoro::Task<QList<SyncReceipt>> signSyncRegisters(QList<SyncReceipt> receipts);

bool isSyncRegisterSignedByDevice(const Device &device, const SyncRegister &syncRegister);

// Both registers hold the same change: action, customer id and name (whoever signed them).
bool isSameChange(const SyncRegister &first, const SyncRegister &second);

enum class DropResult {
    Dropped,    // signed for the terminal, and stored
    NotPending, // the terminal lacks no register holding that change: nothing stored
    Failed,     // the journal could not be read or stored (the console says why)
};

// Signs, for that terminal alone, the journal's first register holding the change that the
// terminal has not signed, without sending it: the staff gave the change up for that terminal,
// which then receives the later ones. The console names who (the account's name) dropped what.
QCoro::Task<DropResult> dropSyncChangeForDevice(Device device, SyncRegister change);

// The terminals whose signatures a change needs before it leaves the journal: every terminal
// configured now, and every one configured within the last claimLasts (known_terminals.h),
// which keeps its claim while it is out of config.json (away for repair) until the staff forget
// it. The removals below record the terminals configured now among the known ones.

// What a removal of signed registers came to; true when it was done.
struct SignedRemoval {
    enum class Result {
        Done,
        NoTerminalList, // config.json's "hikvisionDevices" is missing, null or no array
        Failed,
    };
    Result result = Result::Failed;

    explicit operator bool() const { return result == Result::Done; }
};

// Removes, among the journal's first `count` registers, every one that every terminal of
// `runTerminals` (those a synchronisation run started with) and every claiming terminal has
// signed; the others keep their order. Registers further on (appended after a run started)
// stay, even with no terminal configured. Fails, with the file unchanged, when the terminal
// list or the journal cannot be read or the new journal cannot be stored; only a
// "hikvisionDevices" array counts as a terminal list, and with `runTerminals` given, a
// configuration file that is missing now counts as unreadable.
QCoro::Task<SignedRemoval> deleteSyncRegistersSignedByAll(qsizetype count,
                                                          QList<Device> runTerminals);

enum class ForgetResult {
    Forgotten,   // it claims nothing now; what the others have signed left the journal
    StillListed, // config.json lists it: nothing changed
    Failed,      // the configuration or the known terminals could not be read or stored
};

// The staff forget a terminal that config.json no longer lists: the journal stops keeping the
// changes it lacks, and those every other terminal has signed leave it. The console names who
// (the account's name) forgot which.
QCoro::Task<ForgetResult> forgetTerminal(Device terminal);

struct ApplyResult {
    bool applied = false;
    // False when the change can't be put in a request (a customer id that can't stand as a
    // path segment): nothing was sent, and no later attempt will do better.
    bool deliverable = true;
    // What the validator answered; a time-out may mean it waits on a switched-off terminal.
    ValidatorAnswer answer = {};

    // The validator itself answered, whether or not the terminal took the change.
    bool answered() const { return answer.answered(); }
};

// Asks the validator to add the register's customer to the terminal ("Add") or to remove
// it (anything else). Applied only on a status from 200 to 299.
QCoro::Task<ApplyResult> applySyncRegisterToDevice(Device device, SyncRegister syncRegister);

} // namespace zemtal
