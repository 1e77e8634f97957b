#include "core/validator/app_state.h"

#include "core/validator/validator_life.h"

namespace zemtal {

bool ActiveView::value() const {
    return ValidatorLife::instance().state() == ValidatorState::Running;
}

AppState &appState() {
    static AppState state;
    return state;
}

} // namespace zemtal
