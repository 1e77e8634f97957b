#pragma once

namespace zemtal {

// Tells in a notification bar, whichever page is shown then, of each customer change that
// awaited confirmation and turned out not made: the page that asked for it may be long gone.
// Calls after the first change nothing.
void announceChangesFoundNotMade();

} // namespace zemtal
