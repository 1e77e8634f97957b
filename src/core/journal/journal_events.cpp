#include "core/journal/journal_events.h"

namespace zemtal {

JournalEvents &JournalEvents::instance() {
    static JournalEvents events;
    return events;
}

} // namespace zemtal
