#include "utils/url.h"

#include "build_settings.h"
#include "states/app_state.h"
#include "types/json_reader.h"
#include "utils/console_report.h"
#include "utils/directory_utils.h"
#include "utils/http.h"
#include "utils/toast.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace zemtal {

namespace {

// The customers view hands over the same label as the administration view.
const QString viewLabel = QStringLiteral("la interfaz administrativa");

// The gymUrl of the validator's configuration, or nothing when the request fails or the
// answer holds no usable address (then the shortcut ends quietly).
QCoro::Task<std::optional<QString>> fetchGymUrl() {
    QNetworkAccessManager network;
    const HttpResponse response = co_await awaitResponse(
        network.get(QNetworkRequest(validatorUrl(QStringLiteral("/config")))),
        requestTimeLimits().lookup);
    if (!response.isSuccess()) {
        reportFailure(QStringLiteral("Error getting the validator configuration"),
                      {response.describe()});
        co_return std::nullopt;
    }
    try {
        const std::optional<QString> gymUrl = usableGymUrl(response.body);
        if (!gymUrl)
            qWarning("The validator configuration holds no usable gymUrl");
        co_return gymUrl;
    } catch (const nlohmann::json::exception &error) {
        reportFailure(QStringLiteral("Error reading the validator configuration"),
                      {QString::fromUtf8(error.what())});
    }
    co_return std::nullopt;
}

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

std::optional<QString> usableGymUrl(QByteArrayView configuration) {
    const auto config = parseJson(configuration);
    if (!config.is_object())
        return std::nullopt;
    const auto gymUrl = config.find("gymUrl");
    if (gymUrl == config.end() || !gymUrl->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(gymUrl->get<std::string>());
    if (!text.contains(QStringLiteral("//")))
        return std::nullopt;
    return text;
}

QString gymIdentifier(const QString &gymUrl) {
    const QString host = gymUrl.split(QStringLiteral("//")).value(1);
    const QString suffix = QString::fromUtf8(settings::gymDomainSuffix);
    return suffix.isEmpty() ? host : host.split(suffix).first();
}

QCoro::Task<> customLaunchURL(QPointer<QWidget> context, QString label, QString address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        qWarning().noquote() << "Cannot open an address that is not a URL:" << address;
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
