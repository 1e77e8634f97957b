#pragma once

#include "types/device.h"
#include "types/sync_register.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace zemtal {

// Where a synchronisation run stands: register `registerNumber` (from 1) of
// `registerCount`, being sent to `terminal` (empty between terminals).
struct SyncProgress {
    int registerNumber = 0;
    int registerCount = 0;
    QString terminal;
};

// The synchronisation run: the journal replayed on every terminal, register by register,
// one request at a time. There is one run at a time in the whole application, and it
// outlives the page that started it, so a page shown anew can show the run going on.
class SyncRun : public QObject {
    Q_OBJECT
public:
    static SyncRun &instance();

    bool running() const { return _running; }
    const SyncProgress &progress() const { return _progress; }
    // Why the last run stopped, for the staff; empty when it completed or none ran yet.
    const QString &failure() const { return _failure; }

    // Replays these registers (the journal as last loaded, oldest first); the context
    // serves the notifications. False, and nothing started, while a run goes on.
    bool start(QList<SyncRegister> registers, QPointer<QWidget> context);

signals:
    void runningChanged(bool running);
    void progressChanged();

private:
    SyncRun() = default;
    QCoro::Task<> run(QList<SyncRegister> registers, QPointer<QWidget> context);
    // Gives the reason it stopped, or an empty text when every register was removed.
    QCoro::Task<QString> replay(QList<SyncRegister> registers);
    void setProgress(SyncProgress progress);

    bool _running = false;
    SyncProgress _progress;
    QString _failure;
};

} // namespace zemtal
