#include "test_main.h"

#include "core/platform/in_flight_work.h"

#include <QCoreApplication>

#include <cstdio>

namespace zemtal::test {

namespace {

// Longer than any work's own limit (a request's 60 s at most), so only a stuck one outlasts it.
constexpr int patienceMs = 90000;

} // namespace

bool awaitWorkInFlight(int patienceMs) {
    return QTest::qWaitFor([] { return InFlightWork::count() == 0; }, patienceMs);
}

WorkInFlightEnds::~WorkInFlightEnds() {
    if (!awaitWorkInFlight(patienceMs))
        std::fprintf(stderr, "test: %d pieces of work still running at the end\n",
                     InFlightWork::count());
    // What the last awaiting coroutines let go on finishing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace zemtal::test
