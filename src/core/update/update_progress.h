#pragma once

namespace zemtal {

// Where a validator update stands.
struct UpdateProgress {
    double share = 0.0; // of the download received so far, 0.0 to 1.0
};

} // namespace zemtal
