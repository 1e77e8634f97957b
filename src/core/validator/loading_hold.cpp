#include "core/validator/loading_hold.h"

#include "core/validator/app_state.h"

namespace zemtal {

namespace {

HoldCount &loading() {
    static HoldCount count([](int) { appState().isLoading.set(true); },
                           [](int left) {
                               if (left == 0)
                                   appState().isLoading.set(false);
                           });
    return count;
}

} // namespace

LoadingHold::LoadingHold()
    : HoldCount::Hold(loading()) {}

} // namespace zemtal
