#pragma once

#include "core/devices/device.h"
#include "core/journal/sync_register.h"
#include "core/validator/validator_answer.h"

namespace zemtal {

// A change a terminal refused with a 4xx answer during a synchronisation run. Asking again
// won't do better, so it stays pending for that terminal (which gets no later change) until a
// later run delivers it or the staff drop it for that terminal.
struct SyncRefusal {
    Device terminal;
    SyncRegister change;    // as the run held it; what matters is its action, customer id and name
    ValidatorAnswer answer; // a 4xx status, and the message it came with
};

} // namespace zemtal
