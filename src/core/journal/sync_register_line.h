#pragma once

#include "core/journal/sync_register.h"
#include "core/support/report_line.h"

namespace zemtal {

// A journal register as the journal holds it (compact JSON), its customer's name marked.
ReportLine describeSyncRegister(const SyncRegister &syncRegister);

} // namespace zemtal
