#pragma once

#include "core/journal/sync_refusal.h"
#include "core/journal/sync_register.h"

#include <QCoroTask>
#include <QList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zemtal {

class AbsentTerminals;
class HikvisionsStatus;
class RefillStatus;
struct Device;

// Page 2: the customer changes waiting in the journal, as it changes, how many each terminal
// still lacks, and the button that replays them on every terminal now (the panel also does so by
// itself while the validator runs); after a run, what it left
// undone, and the changes terminals refused, each of which can be dropped for its terminal.
// Each terminal's "Recargar clientes" sends it every customer of the validator, once confirmed.
// Below, "Cambios recientes": the changes made in this panel and where each has reached.
class SyncDevicesScreen : public QWidget {
    Q_OBJECT
public:
    explicit SyncDevicesScreen(QWidget *parent = nullptr);

    struct State {
        QList<SyncRegister> syncRegisters; // the journal as last loaded
        bool loading = true;               // reading the journal, or a run goes on
        bool syncing = false;              // a run goes on
    };
    const State &state() const { return _state; }

    // Reloads the journal into the page.
    QCoro::Task<> loadSyncRegisters();
    // Starts the run over the registers shown, unless one goes on already.
    void syncAllDevices();

private:
    // The page's centred column in a scroll area; its rows' layout.
    QVBoxLayout *buildColumn();
    // What the run shows: its state, its progress, its button, why it waits or failed.
    void buildRunRows(QVBoxLayout *rows);
    // The refusals, the refill, the absent terminals, the terminals' panel and recent changes.
    void buildTerminalRows(QVBoxLayout *rows);
    // What else redraws the page: the journal, the changes awaiting an answer, the validator.
    void followSources();
    void followRun();
    void onRunningChanged(bool running);
    void render();
    void showProgress();
    void showRefusals();
    void confirmDrop(const SyncRefusal &refusal);
    QCoro::Task<> dropRefusal(SyncRefusal refusal);
    QCoro::Task<> askRefill(Device terminal);

    State _state;
    int _loadsStarted = 0; // only the latest load's result is shown
    QTimer _progressRedraw;
    QWidget *_status;
    QLabel *_statusText;
    QLabel *_progress;
    QLabel *_nothingPending;
    QPushButton *_syncButton;
    QLabel *_waitsForValidator;
    QLabel *_failure;
    QWidget *_refusals; // one row per refusal
    RefillStatus *_refillStatus;
    AbsentTerminals *_absent;
    HikvisionsStatus *_panel;
};

} // namespace zemtal
