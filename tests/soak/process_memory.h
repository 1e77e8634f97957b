#pragma once

// How much memory this process holds, sampled while the soak runs. The soak is built only
// where the stand-in validator is (Linux), so it reads Linux's own account of it.

#include <QtGlobal>

#include <optional>

namespace zemtal::soak {

// The resident set now and at its highest so far, in bytes; nothing when unknown.
struct ResidentMemory {
    qint64 now = 0;
    qint64 peak = 0;
};
std::optional<ResidentMemory> residentMemory();

} // namespace zemtal::soak
