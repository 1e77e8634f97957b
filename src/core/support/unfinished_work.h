#pragma once

// Work that closing the window must wait for, since cutting it off would lose what it is for:
// a customer change waiting for the validator's answer and its journal entry, or an update
// that has stopped the validator and not yet started it again (the doors would stay without
// one). Each such piece of work holds an UnfinishedWork::Hold while it runs.

#include "core/platform/hold_count.h"

#include <QObject>

namespace zemtal {

class UnfinishedWork : public QObject {
    Q_OBJECT
public:
    static UnfinishedWork &instance();

    bool any() const { return _holds.any(); }

    class Hold : public HoldCount::Hold {
    public:
        Hold();
    };

signals:
    // The first piece of work has begun, where none ran.
    void began();
    // The last piece of work has ended.
    void allDone();

private:
    UnfinishedWork();
    HoldCount _holds;
};

} // namespace zemtal
