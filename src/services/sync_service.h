#pragma once

// The sync journal: the customer changes that terminals still have to receive, kept in
// sync.json oldest first, and the requests that hand one change to one terminal.
//
// Journal operations never overlap: every one of them, from its read to the end of its
// write, passes one application-wide gate in the order they were called. None throws;
// each reports its failure on the console and gives its failure result.

#include "types/device.h"
#include "types/sync_register.h"
#include "types/user.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace zemtal {

// The whole journal in file order; empty when it cannot be read or decoded.
QCoro::Task<QList<SyncRegister>> getSyncRegisters();

// Appends a register for the user's change, signed by no terminal.
// False when the journal could not be stored (the console says why): the terminals would
// then never receive the change.
QCoro::Task<bool> addSyncRegister(SyncAction action, User user);

// The same, unless the journal's last register for that customer already is this action: a
// change whose answer never came, found carried out, is journalled once however often it is
// looked for.
QCoro::Task<bool> addSyncRegisterUnlessPending(SyncAction action, User user);

// Signs the journal's first register for the terminal.
QCoro::Task<> signNextSyncRegister(Device device);

// Signs, for the terminal, the register at `index` (from 0) of the journal, provided it is
// still the change `applied` (same action, customer id and name), so a journal changed
// meanwhile is never signed for a change the terminal did not receive. False, with nothing
// stored, when it is not or the journal cannot be read or stored (the console says why).
QCoro::Task<bool> signSyncRegister(qsizetype index, Device device, SyncRegister applied);

bool isSyncRegisterSignedByDevice(const Device &device, const SyncRegister &syncRegister);

// Removes the journal's first register when every configured terminal has signed it.
// False, with the file unchanged, when the journal is empty, unreadable, the register is
// not signed by all, or the new journal could not be stored.
QCoro::Task<bool> deleteNextSyncRegister();

// Removes, among the journal's first `count` registers, every one that every terminal of
// `runTerminals` (those a synchronisation run started with) and every terminal configured now
// has signed; the others keep their order. Registers further on (appended after a run
// started) stay, even with no terminal configured. False, with the file unchanged, when the
// terminal list or the journal cannot be read or the new journal cannot be stored; with
// `runTerminals` given, a configuration file that is missing now counts as unreadable.
QCoro::Task<bool> deleteSyncRegistersSignedByAll(qsizetype count, QList<Device> runTerminals);

struct ApplyResult {
    bool applied = false;
    int status = 0;        // the validator's HTTP status; 0 when no answer came
    bool timedOut = false; // no answer came within the time limit (the validator may be
                           // waiting on a terminal that is switched off)
    // False when the change can't be put in a request (a customer id that can't stand as a
    // path segment): nothing was sent, and no later attempt will do better.
    bool deliverable = true;

    // The validator itself answered, whether or not the terminal took the change.
    bool answered() const { return status > 0; }
};

// Asks the validator to add the register's customer to the terminal ("Add") or to remove
// it (anything else). Applied only on a status from 200 to 299.
QCoro::Task<ApplyResult> applySyncRegisterToDevice(Device device, SyncRegister syncRegister);

} // namespace zemtal
