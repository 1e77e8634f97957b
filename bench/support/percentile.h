#pragma once

// Order figures of a benchmark's measurements.

#include <QList>

#include <utility>

namespace zemtal::bench {

// The measurement at `share` (0 to 1) of the sorted values: the one at index
// floor(share * count), the largest for 1; 0 when there are none.
double percentile(QList<double> values, double share);
inline double median(QList<double> values) {
    return percentile(std::move(values), 0.5);
}

} // namespace zemtal::bench
