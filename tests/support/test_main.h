#pragma once

// Test programs' main: Qt Test's, plus a last wait for the work the tests left running (a
// tile's ping, a page's request), while the application still lives. A coroutine still
// waiting when the program ends is never destroyed, and the leak checker would report all it
// holds.

#include <QTest>

namespace zemtal::test {

// Waits, the events running, until no request or ping is in flight; false if some still is
// after patienceMs.
bool awaitWorkInFlight(int patienceMs);

class WorkInFlightEnds {
public:
    WorkInFlightEnds() = default;
    ~WorkInFlightEnds();
    WorkInFlightEnds(const WorkInFlightEnds &) = delete;
    WorkInFlightEnds &operator=(const WorkInFlightEnds &) = delete;
};

} // namespace zemtal::test

// Declared after the application and destroyed before it, after the test object.
#define ZEMTAL_TEST_MAIN(TestObject)                                                               \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP() zemtal::test::WorkInFlightEnds workEnds;)
#define ZEMTAL_TEST_GUILESS_MAIN(TestObject)                                                       \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication)                              \
                                       zemtal::test::WorkInFlightEnds workEnds;)
