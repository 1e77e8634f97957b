#include "core/platform/in_flight_work.h"

#include <atomic>

namespace zemtal {

namespace {

std::atomic<int> &running() {
    static std::atomic<int> count{0};
    return count;
}

} // namespace

InFlightWork::InFlightWork() {
    ++running();
}

InFlightWork::~InFlightWork() {
    --running();
}

int InFlightWork::count() {
    return running().load();
}

} // namespace zemtal
