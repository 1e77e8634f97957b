#include "core/update/update_progress.h"

namespace zemtal {

void UpdateProgress::setShare(double share) {
    if (share == _share)
        return;
    _share = share;
    emit shareChanged(share);
}

void UpdateProgress::setLastFailure(std::optional<UpdateReport> failure) {
    if (!failure && !_lastFailure)
        return;
    _lastFailure = std::move(failure);
    emit lastFailureChanged();
}

UpdateProgress &updateProgress() {
    static UpdateProgress progress;
    return progress;
}

} // namespace zemtal
