#include "core/journal/journal_recovery.h"

namespace zemtal {

JournalRecoveries &JournalRecoveries::instance() {
    static JournalRecoveries recoveries;
    return recoveries;
}

void JournalRecoveries::record(JournalRecovery recovery) {
    _last = recovery;
    emit recovered(recovery);
}

} // namespace zemtal
