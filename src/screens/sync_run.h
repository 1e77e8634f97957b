#pragma once

#include "types/device.h"
#include "types/sync_register.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>

namespace zemtal {

// Where a synchronisation run stands: register `registerNumber` (from 1) of
// `registerCount`, being sent to `terminal` (empty between terminals).
struct SyncProgress {
    int registerNumber = 0;
    int registerCount = 0;
    QString terminal;
};

// The synchronisation run: the journal replayed on every terminal, register by register,
// one request at a time. Each terminal moves through the registers on its own: one that
// refuses a change is left alone for the rest of the run while the others go on, and the
// run stops at once when the validator itself does not answer. There is one run at a time
// in the whole application, and it outlives the page that started it, so a page shown anew
// can show the run going on.
class SyncRun : public QObject {
    Q_OBJECT
public:
    static SyncRun &instance();

    bool running() const { return _running; }
    const SyncProgress &progress() const { return _progress; }
    // What the last run left undone, for the staff: one line per terminal left behind
    // (and one when the journal could not be kept up to date); empty when every terminal
    // received every register, or none ran yet.
    const QString &failure() const { return _failure; }

    // Replays these registers (the journal as last loaded, oldest first); the context
    // serves the notifications. False, and nothing started, while a run goes on.
    bool start(QList<SyncRegister> registers, QPointer<QWidget> context);

    // How long a run waits before its first request (2 s unless changed); runs started
    // afterwards use the new value.
    void setPauseBeforeFirstRequest(std::chrono::milliseconds pause) { _pause = pause; }

signals:
    void runningChanged(bool running);
    void progressChanged();

private:
    SyncRun() = default;
    QCoro::Task<> run(QList<SyncRegister> registers, QPointer<QWidget> context);
    // Gives what it left undone, or an empty text when every terminal received everything.
    QCoro::Task<QString> replay(QList<SyncRegister> registers);
    void setProgress(SyncProgress progress);

    std::chrono::milliseconds _pause = std::chrono::seconds(2);
    bool _running = false;
    SyncProgress _progress;
    QString _failure;
};

} // namespace zemtal
