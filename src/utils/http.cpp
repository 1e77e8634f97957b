#include "utils/http.h"

#include "build_settings.h"

#include <QCoroNetworkReply>

#include <stdexcept>

namespace zemtal {

QString HttpResponse::describe() const {
    if (answered())
        return QStringLiteral("HTTP status %1").arg(status);
    return errorText.isEmpty() ? QStringLiteral("no answer") : errorText;
}

QCoro::Task<HttpResponse> awaitResponse(QNetworkReply *reply) {
    const std::unique_ptr<QNetworkReply> owned(reply);
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.error = reply->error();
    if (reply->error() != QNetworkReply::NoError)
        response.errorText = reply->errorString();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // An aborted reply (time limit) is closed: nothing to read, and reading it would warn.
    if (reply->isReadable())
        response.body = reply->readAll();
    co_return response;
}

QUrl validatorUrl(const QString &pathAndQuery) {
    return QUrl(QString::fromUtf8(settings::validatorBaseUrl) + pathAndQuery);
}

QString encodePathSegment(const QString &segment) {
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
        throw std::invalid_argument("\"" + segment.toStdString() +
                                    "\" cannot stand as one path segment");
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

} // namespace zemtal
