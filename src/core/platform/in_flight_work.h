#pragma once

// Work that runs on after the call that started it has returned: a program, a request, a read
// on a pool thread. It is counted so that a program can let it end before it ends itself: a
// coroutine still waiting when the program ends is never destroyed, and what it holds stays
// allocated (the leak checker reports it).

#include "core/platform/hold_count.h"

namespace zemtal {

class InFlightWork : public HoldCount::Hold {
public:
    InFlightWork();

    // How many are running now.
    static int count();
};

} // namespace zemtal
