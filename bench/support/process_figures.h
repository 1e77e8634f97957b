#pragma once

// Figures a benchmark reads about its own process (Linux: /proc and thread clocks).

namespace zemtal::bench {

// This thread's processor time, in ms.
double threadCpuMs();

// The resident set and its peak, in MB; -1 where they cannot be read.
double residentMb();
double peakResidentMb();

} // namespace zemtal::bench
