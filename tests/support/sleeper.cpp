#include "sleeper.h"

namespace zemtal::test {

QString sleeperProgram() {
    return QStringLiteral(ZEMTAL_STAND_IN_SLEEPER_TOOL);
}

} // namespace zemtal::test
