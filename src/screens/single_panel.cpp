#include "screens/single_panel.h"

#include "build_settings.h"
#include "platform/platform.h"
#include "screens/my_app.h"
#include "utils/console_report.h"
#include "utils/directory_utils.h"
#include "utils/file_lock.h"

#include <QMessageBox>

namespace zemtal {

PanelClaim claimWorkDirectory() {
    // Whatever becomes of the lock, this process uses the installed files until it ends.
    platform::markRunning(QString::fromLatin1(settings::runningMark));
    QString path;
    try {
        path = joinPath(getWorkDirectoryPath(), QStringLiteral("panel.lock"));
    } catch (const FileSystemError &error) {
        reportFailure(QStringLiteral("Running without the panel lock"),
                      {QString::fromUtf8(error.what())});
        return {};
    }
    PanelClaim claim;
    claim.lock = tryTakeLockFile(path, &claim.alreadyOpen);
    if (!claim.lock && !claim.alreadyOpen)
        reportFailure(QStringLiteral("Running without the panel lock"),
                      {QStringLiteral("cannot make ") + path});
    return claim;
}

void showAlreadyOpen() {
    const QString text = QStringLiteral("Zemtal Access Control ya está abierto");
    reportFailure(text, {});
    QMessageBox::information(nullptr, applicationTitle, text);
}

} // namespace zemtal
