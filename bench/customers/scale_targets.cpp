#include "scale_targets.h"

#include <cstdio>

namespace zemtal::bench {

ScaleTargets scaleTargets(int customers) {
    if (customers > 50'000)
        return {400, 2, 2, 250, 16};
    return {220, 2, 0.67, 155.2, 16};
}

void printAgainstTarget(const char *what, double value, double target, const char *unit) {
    std::printf("%-52s %9.2f %-3s target %8.2f   ratio %5.2f\n", what, value, unit, target,
                value / target);
}

} // namespace zemtal::bench
