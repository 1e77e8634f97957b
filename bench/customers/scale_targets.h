#pragma once

// The figures the customers page is held to, by the number of its customers.

namespace zemtal::bench {

// What the customers page must reach at this many customers: above 50,000, the figures asked
// of a chain's 200,000; at a big gym's 50,000, those measured before, which must not get
// worse (the whole keystroke was not measured before: it is held to the 200,000 target; the
// memory is the earlier page's, measured by bench_customers_memory on the same machine, since it
// moves by some megabytes from one machine state to another).
struct ScaleTargets {
    double firstFrameMs; // from the page's creation to its first frame with the grid
    double keystrokeMs;  // median: the search field's change, the counts, the grid's first slice
    double filterMs;     // median: the model's filtering alone, as measured before
    double residentMb;   // after scrolling everything
    double busyMs;       // the window's thread at work at a stretch while the list loads
};
ScaleTargets scaleTargets(int customers);

// Prints one figure with its target and their ratio (at most 1 meets it).
void printAgainstTarget(const char *what, double value, double target, const char *unit);

} // namespace zemtal::bench
