#pragma once

namespace zemtal {

// Tells in a notification bar, whichever page is shown then, when a run has taken a change to
// every terminal or left it short of some, and when the change history was found damaged.
// Calls after the first change nothing.
void announceChangeNews();

} // namespace zemtal
