#pragma once

#include "core/devices/device.h"
#include "core/journal/known_terminals.h"
#include "core/journal/sync_register.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;

namespace zemtal {

// The synchronisation page's lines about terminals that config.json no longer lists but the
// journal still keeps changes for: each with what it lacks and "Olvidar dispositivo", which
// forgets it once confirmed. Also a known-terminals file found damaged.
class AbsentTerminals : public QWidget {
    Q_OBJECT
public:
    explicit AbsentTerminals(QWidget *parent = nullptr);

    // Counts against these entries from now on, and reads the known terminals again.
    void setRegisters(QList<SyncRegister> registers);

signals:
    // A terminal was forgotten: the journal may have lost changes.
    void forgotten();

private:
    QCoro::Task<> reload();
    void showRows();
    void showDamaged();
    void confirmForget(const Device &terminal, qsizetype pendingCount);
    QCoro::Task<> forget(Device terminal);

    QList<SyncRegister> _registers;
    QList<KnownTerminal> _absent;
    int _readsStarted = 0; // only the latest read's result is shown
    QLabel *_damaged;
    QWidget *_rows;
};

} // namespace zemtal
