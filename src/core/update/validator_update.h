#pragma once

// The whole validator update: download, signature check, backup, install and restart. It
// tells each step as it begins and ends, and gives its outcome; the page words them.

#include "core/update/update_report.h"
#include "core/update/update_source.h"
#include "core/validator/validator_control.h"

#include <QCoroTask>

#include <functional>

namespace zemtal {

enum class UpdateStepStage { Begun, Passed, Failed };

// One step beginning, or ending with its result.
struct UpdateStepEvent {
    UpdateStep step = UpdateStep::FetchSignature;
    UpdateStepStage stage = UpdateStepStage::Begun;
    // How the validator's start went: Start and StartPrevious, once ended.
    StartReport start;
};

// Told every step's beginning and end, as they happen.
using UpdateObserver = std::function<void(const UpdateStepEvent &event)>;

// Downloads the build from `source` into "tmp", checks that its signature holds for this
// platform and for the release its .sig names, refuses a release lower than the highest one
// recorded in "validatorRelease" and records the new one, stops the validator, keeps the old
// executable as "serverBackup", puts the new one in its place and starts it; when it does not
// start, puts the previous one back and starts that. Nothing is stopped or replaced unless the
// signature holds and the release is allowed. One update runs at a time in the whole program
// (a second call waits for the first). The download's share goes to updateProgress(), the
// steps to `observer` (may be empty). The loading overlay covers the installation, from the
// stop to the restart. Console lines for every failure. Never throws.
QCoro::Task<UpdateReport> updateValidator(UpdateSource source, UpdateObserver observer);

} // namespace zemtal
