#include "gui/shell/url.h"

#include "core/support/console_report.h"
#include "core/support/directory_utils.h"
#include "core/validator/app_state.h"
#include "core/validator/http.h"
#include "core/validator/validator_config.h"
#include "gui/kit/toast.h"

#include <QDesktopServices>
#include <QUrl>

namespace zemtal {

namespace {

// The customers view hands over the same label as the administration view.
const QString viewLabel = QStringLiteral("la interfaz administrativa");

QCoro::Task<> launchValidatorView(QPointer<QWidget> context, QString viewPath) {
    if (!appState().isActive.value()) {
        showErrorToast(context, QStringLiteral("El validador está inactivo"));
        co_return;
    }
    const auto gymUrl = co_await fetchGymUrl();
    if (!gymUrl)
        co_return;
    // Encoded as a query value, so that a gym name holding "&" or "#" can neither add keys
    // nor cut the address; a plain name is unchanged.
    const QString gym = QString::fromLatin1(QUrl::toPercentEncoding(gymIdentifier(*gymUrl)));
    const QString address = validatorBaseUrl() + viewPath + QStringLiteral("localhost&gym=") + gym;
    customLaunchURL(context, viewLabel, address);
}

} // namespace

QCoro::Task<> customLaunchURL(QPointer<QWidget> context, QString label, QString address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        reportFailure(QStringLiteral("Cannot open an address that is not a URL"), {address});
        co_return;
    }
    // Gives false when no handler takes the address's scheme.
    if (!QDesktopServices::openUrl(url))
        showErrorToast(context, QStringLiteral("Error al abrir ") + label);
}

QCoro::Task<> launchClientsURL(QPointer<QWidget> context) {
    return launchValidatorView(context, QStringLiteral("/clients?ip="));
}

QCoro::Task<> launchAdminURL(QPointer<QWidget> context) {
    return launchValidatorView(context, QStringLiteral("/admin?ip="));
}

QCoro::Task<> launchConfigURL(QPointer<QWidget> context) {
    showToast(context, QStringLiteral("Abriendo archivo de configuración"));
    QString address;
    try {
        // A file URL built from the path stays valid whatever the path holds (spaces, "#",
        // backslashes), on Windows as on Linux.
        address = QUrl::fromLocalFile(getWorkDirectoryPath()).toString(QUrl::FullyEncoded);
    } catch (const FileSystemError &error) {
        reportFailure(QStringLiteral("Error opening the work directory"),
                      {QString::fromUtf8(error.what())});
        showErrorToast(context, QStringLiteral("Error al abrir el archivo de configuración"));
        co_return;
    }
    customLaunchURL(context, QStringLiteral("la configuración"), address);
}

} // namespace zemtal
