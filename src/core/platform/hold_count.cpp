#include "core/platform/hold_count.h"

#include <utility>

namespace zemtal {

HoldCount::HoldCount(Hook onTaken, Hook onDropped)
    : _onTaken(std::move(onTaken))
    , _onDropped(std::move(onDropped)) {}

HoldCount::Hold::Hold(HoldCount &count)
    : _count(count) {
    const int now = ++_count._count;
    if (_count._onTaken)
        _count._onTaken(now);
}

HoldCount::Hold::~Hold() {
    const int now = --_count._count;
    if (_count._onDropped)
        _count._onDropped(now);
}

} // namespace zemtal
