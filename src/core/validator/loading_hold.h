#pragma once

#include "core/platform/hold_count.h"

namespace zemtal {

// Raises isLoading (the loading overlay) while it lives; the overlay goes once the last one
// is gone, so a start inside an update does not lift the update's overlay.
class LoadingHold : public HoldCount::Hold {
public:
    LoadingHold();
};

} // namespace zemtal
