#pragma once

// The moments at which this panel knew that no validator process was left: a stop or a start
// that ended every one of them. A request the validator had in hand before such a moment can
// no longer be carried out, so the customer list read afterwards tells for good whether it was.

#include <QtGlobal>

namespace zemtal {

// How many such moments this panel has seen since it started.
quint64 validatorEndsSeen();

// Every validator process has just been ended.
void noteValidatorsEnded();

} // namespace zemtal
