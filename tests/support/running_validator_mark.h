#pragma once

#include "core/validator/validator_life.h"

namespace zemtal::test {

// While it lives, the validator counts as running, as after a start, with no checks of its own:
// customer changes are sent only to a validator the panel sees running.
class RunningValidatorMark {
public:
    RunningValidatorMark()
        : _timings(watchTimings()) {
        watchTimings().checkEvery = std::chrono::hours(1);
        ValidatorLife::instance().enter(ValidatorState::Running);
    }
    ~RunningValidatorMark() {
        ValidatorLife::instance().enter(ValidatorState::Stopped);
        watchTimings() = _timings;
    }
    RunningValidatorMark(const RunningValidatorMark &) = delete;
    RunningValidatorMark &operator=(const RunningValidatorMark &) = delete;

private:
    WatchTimings _timings;
};

} // namespace zemtal::test
