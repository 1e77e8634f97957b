#include "percentile.h"

#include <algorithm>
#include <cmath>

namespace zemtal::bench {

double percentile(QList<double> values, double share) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // The small allowance keeps e.g. 0.95 * 20 at index 19 despite binary rounding.
    const auto index = static_cast<qsizetype>(std::floor(share * double(values.size()) + 1e-9));
    return values[std::clamp<qsizetype>(index, 0, values.size() - 1)];
}

} // namespace zemtal::bench
