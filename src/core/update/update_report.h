#pragma once

// What an update came to: how far it got, and why it stopped there.

#include "core/update/update_download.h"

#include <optional>

namespace zemtal {

// The steps of an update, in the order they run.
enum class UpdateStep {
    FetchSignature,  // the .sig beside the build, fetched and read
    CheckRelease,    // its release is not lower than the one recorded in "validatorRelease"
    Download,        // the build, into "tmp"
    VerifySignature, // the download is what the .sig signed
    RecordRelease,   // its release, recorded in "validatorRelease"
    Stop,            // no validator process remains (fails when one outlives its termination)
    Replace,         // the previous build kept as "serverBackup", the download in its place
    Start,           // the new build answers
    PutBackPrevious, // after the new build failed to start: "serverBackup" in its place again
    StartPrevious,   // the previous build answers again
};

enum class UpdateOutcome {
    Installed,
    Failed,             // nothing changed, or nothing to go back to
    PreviousRestored,   // the new build did not start; the previous one runs again
    PreviousNotRestored // neither did the previous one
};

struct UpdateReport {
    UpdateOutcome outcome = UpdateOutcome::Failed;
    // The first step that failed; nothing when installed.
    std::optional<UpdateStep> failedAt;
    // Why the signature's or the build's download failed, when that step failed on it.
    DownloadResult download = std::nullopt;
};

} // namespace zemtal
