// The update page at rest, while a download is on its way, and after a failure.
#include "tour.h"

#include "core/update/update_progress.h"
#include "core/validator/validator_life.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/my_app.h"

namespace zemtal::tour {
namespace {

QCoro::Task<> update(Camera &camera, const test::TestHome &) {
    MyApp window;
    co_await open(window);
    window.mainScreen()->onItemSelected(Page::Update);
    co_await camera.snap(&window, QStringLiteral("60-update-idle"));

    // The page follows the application's one update; show it part-way through a download.
    UpdateProgress &progress = updateProgress();
    progress.setShare(0.57);
    progress.running.set(true);
    co_await camera.snap(&window, QStringLiteral("61-update-downloading"));
    progress.running.set(false);
    progress.setShare(0.0);

    // The update server could not be reached; the validator it would have replaced runs on.
    ValidatorLife::instance().enter(ValidatorState::Running);
    progress.setLastFailure(UpdateReport{UpdateOutcome::Failed, UpdateStep::FetchSignature,
                                         DownloadFailure{DownloadFailure::Kind::Unreachable}});
    co_await camera.snap(&window, QStringLiteral("62-update-failed"));
    progress.setLastFailure(std::nullopt);
    ValidatorLife::instance().enter(ValidatorState::Stopped);
}

const Registration registration{"60-update", &update};

} // namespace
} // namespace zemtal::tour
