#include "screens/validator_update.h"

#include "actions/server_utils.h"
#include "states/app_state.h"
#include "states/update_progress.h"
#include "ui/toast.h"
#include "utils/console_report.h"
#include "utils/directory_utils.h"
#include "utils/fifo_gate.h"
#include "utils/file_replace.h"
#include "utils/installed_release.h"
#include "utils/unfinished_work.h"
#include "utils/update_download.h"
#include "utils/update_signature.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <exception>

namespace zemtal {

namespace {

// A release line and a hex signature; anything much larger is not a signature file.
constexpr qint64 maxSignatureBytes = 1024;

FifoGate &updateGate() {
    static FifoGate gate;
    return gate;
}

void showDownloadProgress(qint64 received, qint64 total) {
    // Without a usable length the ring stays where it is.
    if (total > 0)
        updateProgress().setShare(std::min(1.0, double(received) / double(total)));
}

// The steps of one update; false sends it to the failure path.
QCoro::Task<bool> downloadAndInstall(QPointer<QWidget> context, UpdateSource source) {
    const QString workDirectory = getWorkDirectoryPath();
    const QString downloaded = joinPath(workDirectory, QStringLiteral("tmp"));
    const QString releaseRecord = joinPath(workDirectory, QStringLiteral("validatorRelease"));

    // The signature first: without one, or for an older release, there is no point in
    // fetching the build.
    const QUrl signatureUrl = source.signatureUrl();
    const auto signatureText = co_await downloadSmall(signatureUrl, source.ssl, maxSignatureBytes);
    if (!signatureText)
        co_return false;
    const auto signature = decodeSignatureFile(*signatureText, signatureUrl.toString());
    if (!signature || !mayInstallRelease(releaseRecord, signature->release))
        co_return false;
    if (!co_await downloadToFile(source.buildUrl, downloaded, source.ssl, showDownloadProgress))
        co_return false;
    // Recorded before anything is stopped: a record that cannot be written leaves the
    // validator running as it was, and the record is never behind the installed build (an
    // installation that fails later can be retried, the same release being allowed).
    if (!co_await verifyReleaseSignature(downloaded, *signature, source.publicKeyHex) ||
        !co_await recordInstalledRelease(releaseRecord, signature->release)) {
        QFile::remove(downloaded);
        co_return false;
    }

    showToast(context, QStringLiteral("Descarga completada, actualizando..."));
    appState().isLoading.set(true);
    // From here until the validator runs again, the doors have none: closing waits.
    const UnfinishedWork::Hold doorsWithoutValidator;
    // A validator that outlived its termination keeps its executable in use: it stays as it is.
    if (!co_await stopServer(context)) {
        QFile::remove(downloaded);
        co_return false;
    }
    const QString executable = getServerExecutablePath();
    if (QFile::exists(executable) &&
        !co_await copyFileReplacing(executable,
                                    joinPath(workDirectory, QStringLiteral("serverBackup"))))
        co_return false;
    // The verified download sits beside the executable: one rename puts it in place.
    if (!co_await moveFileReplacing(downloaded, executable))
        co_return false;
    if (!co_await startServer(context))
        co_return false;
    showToast(context, QStringLiteral("Actualización completada"));
    co_return true;
}

} // namespace

QCoro::Task<> updateValidator(QPointer<QWidget> context, UpdateSource source) {
    const auto pass = co_await updateGate().enter();
    UpdateProgress &progress = updateProgress();
    progress.setShare(0.0);
    progress.running.set(true);
    bool updated = false;
    try {
        updated = co_await downloadAndInstall(context, std::move(source));
    } catch (...) {
        reportFailure(QStringLiteral("Error updating the validator"), {currentExceptionText()});
    }
    if (!updated)
        showErrorToast(context, QStringLiteral("Error al actualizar"));
    appState().isLoading.set(false);
    progress.running.set(false);
}

} // namespace zemtal
