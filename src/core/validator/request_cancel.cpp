#include "core/validator/request_cancel.h"

namespace zemtal {

void RequestCancel::cancel() {
    if (_cancelled)
        return;
    _cancelled = true;
    emit cancelled();
}

} // namespace zemtal
