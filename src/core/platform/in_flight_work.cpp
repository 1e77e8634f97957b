#include "core/platform/in_flight_work.h"

namespace zemtal {

namespace {

HoldCount &running() {
    static HoldCount count;
    return count;
}

} // namespace

InFlightWork::InFlightWork()
    : HoldCount::Hold(running()) {}

int InFlightWork::count() {
    return running().count();
}

} // namespace zemtal
