#include "core/update/validator_update.h"

#include "core/support/console_report.h"
#include "core/support/directory_utils.h"
#include "core/support/fifo_gate.h"
#include "core/support/file_replace.h"
#include "core/support/unfinished_work.h"
#include "core/update/installed_release.h"
#include "core/update/update_download.h"
#include "core/update/update_signature.h"
#include "core/validator/loading_hold.h"
#include "core/validator/validator_life.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <functional>

namespace zemtal {

namespace {

// A release line and a hex signature; anything much larger is not a signature file.
constexpr qint64 maxSignatureBytes = 1024;

// An antivirus may hold, or scan at length, a new executable that nobody signed.
constexpr std::chrono::seconds executablePatience{30};

FifoGate &updateGate() {
    static FifoGate gate;
    return gate;
}

// Told every step's beginning and end, as they happen.
using StepTold = std::function<void(const UpdateStepEvent &event)>;

// One update's steps, told as they begin and end.
class UpdateRun {
public:
    UpdateRun(StepTold tellStep, DownloadProgress showShare)
        : _tellStep(std::move(tellStep))
        , _showShare(std::move(showShare)) {}

    // What the update came to, with the first step that failed.
    UpdateReport report(UpdateOutcome outcome) const { return {outcome, _failedAt, _download}; }

    QCoro::Task<UpdateReport> downloadAndInstall(UpdateSource source);

    // The step under way, if any, failed (an exception cut it short).
    void failStepUnderWay() {
        if (_underWay)
            end(false);
    }

private:
    void begin(UpdateStep step) {
        _step = step;
        _underWay = true;
        tell({step, UpdateStepStage::Begun, {}});
    }

    // Ends the step under way; returns `passed`.
    bool end(bool passed, StartReport report = {}) {
        _underWay = false;
        if (!passed && !_failedAt)
            _failedAt = _step;
        tell({_step, passed ? UpdateStepStage::Passed : UpdateStepStage::Failed, report});
        return passed;
    }

    void tell(const UpdateStepEvent &event) { _tellStep(event); }

    QCoro::Task<bool> download(UpdateSource source, QString downloaded, QString releaseRecord);
    QCoro::Task<UpdateOutcome> install(QString downloaded, QString workDirectory);
    QCoro::Task<bool> start(UpdateStep step);
    QCoro::Task<UpdateOutcome> startAgain(bool hadPrevious);
    QCoro::Task<UpdateOutcome> restorePrevious(QString backup, QString executable);

    StepTold _tellStep;
    DownloadProgress _showShare;
    UpdateStep _step = UpdateStep::FetchSignature;
    bool _underWay = false;
    std::optional<UpdateStep> _failedAt;
    DownloadResult _download;
};

// The build fetched into `downloaded`, checked and its release recorded; false, with the
// download removed, otherwise.
QCoro::Task<bool> UpdateRun::download(UpdateSource source, QString downloaded,
                                      QString releaseRecord) {
    // The signature first: without one, or for an older release, there is no point in
    // fetching the build.
    begin(UpdateStep::FetchSignature);
    const QUrl signatureUrl = source.signatureUrl();
    const SmallDownload signatureText =
        co_await downloadSmall(signatureUrl, source.ssl, maxSignatureBytes);
    _download = signatureText.failure;
    std::optional<ReleaseSignature> signature;
    if (signatureText.body)
        signature = decodeSignatureFile(*signatureText.body, signatureUrl.toString());
    if (!end(signature.has_value()))
        co_return false;
    begin(UpdateStep::CheckRelease);
    if (!end(mayInstallRelease(releaseRecord, signature->release)))
        co_return false;
    begin(UpdateStep::Download);
    _download = co_await downloadToFile(source.buildUrl, downloaded, source.ssl, _showShare);
    if (!end(!_download))
        co_return false;
    begin(UpdateStep::VerifySignature);
    const bool verified =
        co_await verifyReleaseSignature(downloaded, *signature, source.publicKeyHex);
    if (!end(verified)) {
        QFile::remove(downloaded);
        co_return false;
    }
    // Recorded before anything is stopped: a record that cannot be written leaves the
    // validator running as it was, and the record is never behind the installed build (an
    // installation that fails later can be retried, the same release being allowed).
    begin(UpdateStep::RecordRelease);
    const bool recorded = co_await recordInstalledRelease(releaseRecord, signature->release);
    if (!end(recorded)) {
        QFile::remove(downloaded);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> UpdateRun::start(UpdateStep step) {
    begin(step);
    const StartReport report = co_await startValidator();
    co_return end(report.outcome == StartOutcome::Started, report);
}

// Starts the previous build, still in place, again.
QCoro::Task<UpdateOutcome> UpdateRun::startAgain(bool hadPrevious) {
    if (!hadPrevious)
        co_return UpdateOutcome::Failed;
    // Named first: GCC 12 miscompiles a co_await in a conditional expression.
    const bool started = co_await start(UpdateStep::StartPrevious);
    co_return started ? UpdateOutcome::PreviousRestored : UpdateOutcome::PreviousNotRestored;
}

// Puts the previous build back and starts it: the doors must not stay without a validator
// because a new build won't start.
QCoro::Task<UpdateOutcome> UpdateRun::restorePrevious(QString backup, QString executable) {
    reportFailure(QStringLiteral("The new validator did not start; restoring the previous one"),
                  {backup});
    begin(UpdateStep::PutBackPrevious);
    const QString staged = executable + QStringLiteral(".previous");
    // One step at a time: GCC 12 evaluates a co_await that && should have cut short.
    bool putBack = co_await copyFileReplacing(backup, staged);
    if (putBack)
        putBack = co_await moveFileReplacing(staged, executable, executablePatience);
    if (!end(putBack)) {
        QFile::remove(staged);
        co_return UpdateOutcome::PreviousNotRestored;
    }
    co_return co_await startAgain(true);
}

// From the stop to the restart: the validator's executable is replaced by the download.
QCoro::Task<UpdateOutcome> UpdateRun::install(QString downloaded, QString workDirectory) {
    begin(UpdateStep::Stop);
    const LoadingHold installing;
    // From here until the validator runs again, the doors have none: closing waits, and no
    // check takes the stopped validator for one that stopped by itself.
    const UnfinishedWork::Hold doorsWithoutValidator;
    const ValidatorLife::Hold validatorChanging;
    // A validator that outlived its termination keeps its executable in use: it stays as it is.
    const StopOutcome stopped = co_await stopValidator();
    if (!end(stopped == StopOutcome::Stopped)) {
        QFile::remove(downloaded);
        co_return UpdateOutcome::Failed;
    }
    begin(UpdateStep::Replace);
    const QString executable = getServerExecutablePath();
    const QString backup = joinPath(workDirectory, QStringLiteral("serverBackup"));
    const bool hadPrevious = QFile::exists(executable);
    // Until the download takes its place, the previous build is still the executable: a
    // failure starts it again.
    bool replaced = true;
    if (hadPrevious)
        replaced = co_await copyFileReplacing(executable, backup);
    if (replaced)
        replaced = co_await moveFileReplacing(downloaded, executable, executablePatience);
    if (!end(replaced)) {
        QFile::remove(downloaded);
        co_return co_await startAgain(hadPrevious);
    }
    if (co_await start(UpdateStep::Start))
        co_return UpdateOutcome::Installed;
    if (!hadPrevious)
        co_return UpdateOutcome::Failed;
    co_return co_await restorePrevious(backup, executable);
}

QCoro::Task<UpdateReport> UpdateRun::downloadAndInstall(UpdateSource source) {
    const QString workDirectory = getWorkDirectoryPath();
    const QString downloaded = joinPath(workDirectory, QStringLiteral("tmp"));
    const QString releaseRecord = joinPath(workDirectory, QStringLiteral("validatorRelease"));
    if (!co_await download(std::move(source), downloaded, releaseRecord))
        co_return report(UpdateOutcome::Failed);
    const UpdateOutcome outcome = co_await install(downloaded, workDirectory);
    co_return report(outcome);
}

} // namespace

ValidatorUpdate &ValidatorUpdate::instance() {
    static ValidatorUpdate update;
    return update;
}

std::optional<UpdateReport> ValidatorUpdate::lastFailure() const {
    if (_lastReport && _lastReport->outcome != UpdateOutcome::Installed)
        return _lastReport;
    return std::nullopt;
}

QCoro::Task<UpdateReport> ValidatorUpdate::update(UpdateSource source) {
    const auto pass = co_await updateGate().enter();
    _lastReport.reset();
    UpdateRun run([this](const UpdateStepEvent &event) { emit stepChanged(event); },
                  [this](qint64 received, qint64 total) { showShare(received, total); });
    // Named first: GCC 12 destroys twice a temporary made for a coroutine's argument inside a
    // co_await.
    std::function<QCoro::Task<UpdateReport>()> work = [&run, source] {
        return run.downloadAndInstall(source);
    };
    BrokeOff brokeOff = [&run] {
        reportFailure(QStringLiteral("Error updating the validator"), {currentExceptionText()});
        run.failStepUnderWay();
        return run.report(UpdateOutcome::Failed);
    };
    co_return co_await perform(std::move(work), std::move(brokeOff));
}

const UpdateReport &ValidatorUpdate::keepReport(UpdateReport report) {
    _lastReport = std::move(report);
    return *_lastReport;
}

void ValidatorUpdate::showShare(qint64 received, qint64 total) {
    // Without a usable length the ring stays where it is.
    if (total <= 0)
        return;
    const double share = std::min(1.0, double(received) / double(total));
    if (share != progress().share)
        setProgress({share});
}

} // namespace zemtal
