#include "denied_termination.h"

namespace zemtal::test {

DeniedTermination::DeniedTermination()
    : _before(platform::systemTools()) {
    platform::systemTools().termination = QStringLiteral(ZEMTAL_DENIED_TERMINATION_TOOL);
    platform::systemTools().terminationWait = std::chrono::milliseconds(300);
}

DeniedTermination::~DeniedTermination() {
    platform::systemTools() = _before;
}

} // namespace zemtal::test
