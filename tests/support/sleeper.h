#pragma once

#include <QString>

namespace zemtal::test {

// The path of a program that does nothing for the seconds its first argument says, or ends at
// once without one; copy it under the name it must run as.
QString sleeperProgram();

} // namespace zemtal::test
