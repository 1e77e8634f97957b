#include "core/validator/validator_ends.h"

namespace zemtal {

namespace {

quint64 &endsSeen() {
    static quint64 ends = 0;
    return ends;
}

} // namespace

quint64 validatorEndsSeen() {
    return endsSeen();
}

void noteValidatorsEnded() {
    ++endsSeen();
}

} // namespace zemtal
