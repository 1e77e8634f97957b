#include "core/validator/http.h"

#include "build_settings.h"
#include "core/platform/in_flight_work.h"

#include <QCoroNetworkReply>
#include <QTimer>

#include <memory>

#include <stdexcept>

namespace zemtal {

QString HttpResponse::describe() const {
    if (answered())
        return QStringLiteral("HTTP status %1").arg(status);
    return errorText.isEmpty() ? QStringLiteral("no answer") : errorText;
}

bool HttpResponse::mayHaveArrived() const {
    // Any network error, even a refused connection: the network layer sends a request again
    // when its connection breaks before an answer, and the error may be the second copy's,
    // after the validator carried out the first and went away. Only a request never sent
    // reached nothing.
    return !answered() && (timedOut || error != QNetworkReply::NoError);
}

RequestTimeLimits &requestTimeLimits() {
    static RequestTimeLimits limits;
    return limits;
}

QString noAnswerWithin(std::chrono::milliseconds timeLimit) {
    return QStringLiteral("no answer within %1 s").arg(double(timeLimit.count()) / 1000.0);
}

QCoro::Task<HttpResponse> awaitResponse(QNetworkReply *reply, std::chrono::milliseconds timeLimit) {
    const InFlightWork inFlight;
    const std::unique_ptr<QNetworkReply> owned(reply);
    HttpResponse response;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, [reply, &response] {
        response.timedOut = true;
        reply->abort();
    });
    if (!reply->isFinished()) {
        limit.start(timeLimit);
        co_await qCoro(reply).waitForFinished();
        limit.stop();
    }
    response.error = reply->error();
    if (response.timedOut) { // even a status that had arrived: the answer is incomplete
        response.errorText = noAnswerWithin(timeLimit);
        co_return response;
    }
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        response.errorText = reply->errorString();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (reply->isReadable()) // an aborted reply is closed, and reading it would warn
        response.body = reply->readAll();
    co_return response;
}

QString &validatorBaseUrl() {
    static QString address = QString::fromUtf8(settings::validatorBaseUrl);
    return address;
}

QUrl validatorUrl(const QString &pathAndQuery) {
    return QUrl(validatorBaseUrl() + pathAndQuery);
}

QString encodePathSegment(const QString &segment) {
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
        throw std::invalid_argument("\"" + segment.toStdString() +
                                    "\" cannot stand as one path segment");
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

} // namespace zemtal
