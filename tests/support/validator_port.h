#pragma once

// Each test program talks to its validators on a port of its own, so that programs run side
// by side: CTest hands every program one (ZEMTAL_TEST_VALIDATOR_PORT); a program run by hand
// keeps the panel's usual port.

#include <QtGlobal>

namespace zemtal::test {

quint16 ownValidatorPort();

// Points the panel's validator address (validatorBaseUrl()) at that port. The validator
// fixtures do it themselves; a test that counts on no validator answering does it first.
void useOwnValidatorPort();

} // namespace zemtal::test
