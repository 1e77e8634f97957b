#pragma once

namespace zemtal {

// Where the validator stands, as this panel sees it.
enum class ValidatorState {
    Stopped,  // none answers (none was found, it was stopped, or it stopped by itself)
    Starting, // a start is under way
    Running,  // it answered, and it is watched
    Stopping, // a stop is under way
    Failed,   // the last start did not leave one running
    Foreign,  // the one that answers is another work directory's (another Windows account's)
};

} // namespace zemtal
