#pragma once

// The whole validator update: download, signature check, backup, install and restart. It
// tells each step as it begins and ends, and gives its outcome; the page words them.

#include "core/support/long_job.h"
#include "core/update/update_progress.h"
#include "core/update/update_report.h"
#include "core/update/update_source.h"
#include "core/validator/validator_control.h"

#include <QCoroTask>

#include <optional>

namespace zemtal {

enum class UpdateStepStage { Begun, Passed, Failed };

// One step beginning, or ending with its result.
struct UpdateStepEvent {
    UpdateStep step = UpdateStep::FetchSignature;
    UpdateStepStage stage = UpdateStepStage::Begun;
    // How the validator's start went: Start and StartPrevious, once ended.
    StartReport start;
};

// The whole update, of which one runs at a time in the whole program. It outlives the update
// page that started it, so a page shown anew follows the update still running.
class ValidatorUpdate : public LongJob<ValidatorUpdate, UpdateProgress, UpdateReport> {
    Q_OBJECT
public:
    static ValidatorUpdate &instance();

    // What the last update came to when it did not install, kept until the next one begins.
    std::optional<UpdateReport> lastFailure() const;

    // Downloads the build from `source` into "tmp", checks that its signature holds for this
    // platform and for the release its .sig names, refuses a release lower than the highest one
    // recorded in "validatorRelease" and records the new one, stops the validator, keeps the old
    // executable as "serverBackup", puts the new one in its place and starts it; when it does
    // not start, puts the previous one back and starts that. Nothing is stopped or replaced
    // unless the signature holds and the release is allowed. A second call waits for the first
    // to end. The loading overlay covers the installation, from the stop to the restart.
    // Console lines for every failure. Never throws.
    QCoro::Task<UpdateReport> update(UpdateSource source);

signals:
    // A step began, or ended with its result.
    void stepChanged(const zemtal::UpdateStepEvent &event);
    // An update ended (just before runningChanged(false)).
    void finished(const zemtal::UpdateReport &report);

private:
    friend LongJob;

    ValidatorUpdate() = default;
    const UpdateReport &keepReport(UpdateReport report);
    void showShare(qint64 received, qint64 total);

    std::optional<UpdateReport> _lastReport;
};

} // namespace zemtal
