#include "core/devices/known_reachability.h"

namespace zemtal {

ReachabilityRecord &ReachabilityRecord::instance() {
    static ReachabilityRecord record;
    return record;
}

std::optional<KnownReachability> ReachabilityRecord::lastKnown(const QString &address) const {
    const auto found = _known.constFind(address);
    if (found == _known.cend())
        return std::nullopt;
    return *found;
}

void ReachabilityRecord::record(const QString &address, bool reachable) {
    const auto found = _known.find(address);
    if (found != _known.end() && found->reachable == reachable)
        return;
    _known.insert(address, KnownReachability{reachable, QDateTime::currentDateTime()});
    emit changed(address, reachable);
}

} // namespace zemtal
