#pragma once

// A gym of tens of thousands of customers with photos, served by the stand-in validator in a
// temporary home, and the customers page over them.

#include "process_figures.h"
#include "scale_targets.h"
#include "test_home.h"
#include "validator_sim.h"

#include <QString>

#include <functional>
#include <memory>

namespace zemtal::bench {

class BigGym {
public:
    // Seeds the customers (not timed), then starts the stand-in, waiting for the port when
    // another program holds it. Check ready().
    explicit BigGym(int customers);

    bool ready() const { return _validator && _validator->isReady(); }

private:
    test::TestHome _home;
    std::unique_ptr<test::SimulatedValidator> _validator;
};

// Processes events until the condition holds; false after `limitMs`.
bool waitUntil(const std::function<bool()> &condition, int limitMs);

} // namespace zemtal::bench
