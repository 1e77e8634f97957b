#include "gui/shell/single_panel.h"

#include "build_settings.h"
#include "core/platform/platform.h"
#include "core/support/console_report.h"
#include "core/support/directory_utils.h"
#include "core/validator/sending_guard.h"
#include "gui/shell/my_app.h"

#include <QMessageBox>
#include <QThread>
#include <QWidget>

namespace zemtal {

namespace {

void bringForward(QWidget *window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

PanelClaim claimWorkDirectory(ClaimTimings timings) {
    // Whatever becomes of the lock, this process uses the installed files until it ends.
    platform::markRunning(QString::fromLatin1(settings::runningMark));
    PanelClaim claim;
    try {
        claim.workDirectory = getWorkDirectoryPath();
    } catch (const FileSystemError &error) {
        reportFailure(QStringLiteral("Running without the panel lock"),
                      {QString::fromUtf8(error.what())});
        return claim;
    }
    const QString path = joinPath(claim.workDirectory, QStringLiteral("panel.lock"));
    claim.lock = tryTakeLockFile(path, &claim.alreadyOpen);
    // Bounded by the attempts; there is no window yet to hold up.
    for (int attempt = 1; !claim.lock && claim.alreadyOpen && attempt < timings.takeOverAttempts &&
                          isLeftBehind(path);
         ++attempt) {
        reportFailure(QStringLiteral("Cannot remove the lock file a dead panel left; trying "
                                     "again"),
                      {path});
        QThread::msleep(static_cast<unsigned long>(timings.takeOverPause.count()));
        claim.lock = tryTakeLockFile(path, &claim.alreadyOpen);
    }
    if (claim.lock) {
        claim.freshness = std::make_unique<LockFreshness>(*claim.lock, path, timings.refreshEvery);
        QObject::connect(claim.freshness.get(), &LockFreshness::lost,
                         [](const std::optional<LockHolder> &holder) {
                             SendingGuard::instance().raise(SendingGuard::Reason::LockLost,
                                                            holder ? holder->host : QString());
                         });
        claim.summons = std::make_unique<WindowSummons>(claim.workDirectory);
    } else if (claim.alreadyOpen) {
        claim.holder = lockHolder(path);
        claim.leftBehind = isLeftBehind(path);
    } else {
        reportFailure(QStringLiteral("Running without the panel lock"),
                      {QStringLiteral("cannot make ") + path});
    }
    return claim;
}

QString alreadyOpenText(const std::optional<LockHolder> &holder) {
    const QString text = applicationTitle + QStringLiteral(" ya está abierto");
    if (!holder)
        return text;
    return text +
           QStringLiteral(" en el equipo %1 (desde las %2)")
               .arg(holder->host, holder->since.toLocalTime().toString(QStringLiteral("HH:mm")));
}

QString leftBehindText(const std::optional<LockHolder> &holder) {
    const QString where =
        holder
            ? QStringLiteral(" en el equipo %1 (abierto desde las %2)")
                  .arg(holder->host, holder->since.toLocalTime().toString(QStringLiteral("HH:mm")))
            : QString();
    return applicationTitle +
           QStringLiteral(" se cerró sin soltar la carpeta de trabajo%1, y el servidor de "
                          "archivos aún no deja quitar su bloqueo. Espere unos minutos y vuelva "
                          "a abrir %2.")
               .arg(where, applicationTitle);
}

int giveWayToRunningPanel(const PanelClaim &claim) {
    if (!claim.leftBehind && claim.holder && claim.holder->onThisHost() &&
        summonRunningWindow(claim.workDirectory, claim.holder->pid))
        return 0;
    const QString text =
        claim.leftBehind ? leftBehindText(claim.holder) : alreadyOpenText(claim.holder);
    reportFailure(text, {});
    QMessageBox::information(nullptr, applicationTitle, text);
    return 1;
}

void bringForwardWhenStartedAgain(const PanelClaim &claim, QWidget *window) {
    if (claim.summons)
        QObject::connect(claim.summons.get(), &WindowSummons::summoned, window,
                         [window] { bringForward(window); });
}

} // namespace zemtal
