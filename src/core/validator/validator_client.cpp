#include "core/validator/validator_client.h"

#include "core/validator/http_exchange.h"
#include "core/validator/request_cancel.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>

#include <optional>
#include <stdexcept>
#include <utility>

namespace zemtal {

namespace {

QHttpPart formPart(const QByteArray &disposition, const QByteArray &body) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; " + disposition);
    part.setBody(body);
    return part;
}

// The path with the id as its last segment, or nothing (and why, in `unsent`) when the id
// can't stand as one segment.
std::optional<QString> pathEndingWith(QString path, const QString &id, HttpResponse &unsent) {
    try {
        return path + encodePathSegment(id);
    } catch (const std::invalid_argument &error) {
        unsent.errorText = QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

QUrl terminalUrl(std::int64_t terminalId, const QString &suffix) {
    return validatorUrl(QStringLiteral("/hikvision/devices/%1/customer").arg(terminalId) + suffix);
}

// A client that lives as long as the application; a new one is made if it was destroyed.
QNetworkAccessManager &lasting(QPointer<QNetworkAccessManager> &client) {
    if (!client)
        client = new QNetworkAccessManager(QCoreApplication::instance());
    return *client;
}

QNetworkAccessManager &customerListClient() {
    static QPointer<QNetworkAccessManager> client;
    return lasting(client);
}

} // namespace

QCoro::Task<HttpResponse> ValidatorClient::getConfig(std::chrono::milliseconds timeLimit) {
    QNetworkAccessManager client;
    co_return co_await awaitResponse(
        client.get(QNetworkRequest(validatorUrl(QStringLiteral("/config")))), timeLimit);
}

QCoro::Task<HttpResponse> ValidatorClient::getCustomers() {
    const QNetworkRequest request(validatorUrl(QStringLiteral("/hikvision/customer")));
    co_return co_await awaitResponse(customerListClient().get(request),
                                     requestTimeLimits().exchange);
}

QCoro::Task<HttpResponse> ValidatorClient::createCustomer(QByteArray customerJson,
                                                          QByteArray image) {
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(formPart(R"(name="data")", customerJson));
    QHttpPart picture = formPart(R"(name="image"; filename="face.jpg")", image);
    picture.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/octet-stream"));
    form->append(picture);

    QNetworkAccessManager client;
    QNetworkReply *reply =
        client.post(QNetworkRequest(validatorUrl(QStringLiteral("/hikvision/customer"))), form);
    form->setParent(reply); // the form goes with the reply
    co_return co_await awaitResponse(reply, requestTimeLimits().exchange);
}

QCoro::Task<HttpResponse> ValidatorClient::deleteCustomer(QString id) {
    HttpResponse unsent;
    const std::optional<QString> path =
        pathEndingWith(QStringLiteral("/hikvision/customer/"), id, unsent);
    if (!path)
        co_return unsent;
    QNetworkAccessManager client;
    const QNetworkRequest request(validatorUrl(*path));
    co_return co_await awaitResponse(client.deleteResource(request), requestTimeLimits().exchange);
}

QCoro::Task<HttpResponse> ValidatorClient::captureFace(std::int64_t terminalId,
                                                       std::chrono::milliseconds timeLimit,
                                                       const RequestCancel *cancel) {
    QNetworkAccessManager client;
    const QNetworkRequest request(
        validatorUrl(QStringLiteral("/hikvision/devices/%1/face-capture").arg(terminalId)));
    QNetworkReply *reply = client.sendCustomRequest(request, "POST");
    // The connection ends with the reply's abort: no late answer can come through it.
    if (cancel)
        QObject::connect(cancel, &RequestCancel::cancelled, reply, &QNetworkReply::abort);
    co_return co_await awaitResponse(reply, timeLimit);
}

// (The request is named and sent before the await: GCC 12 destroys a temporary argument of a
// coroutine awaited in the same expression too early.)
QCoro::Task<HttpResponse> ValidatorClient::addToTerminal(std::int64_t terminalId,
                                                         QByteArray customerJson) {
    PlainRequest request{.method = "POST",
                         .url = terminalUrl(terminalId, {}),
                         .contentType = "application/json",
                         .body = std::move(customerJson)};
    QCoro::Task<HttpResponse> sending =
        HttpExchange::send(std::move(request), requestTimeLimits().exchange);
    co_return co_await std::move(sending);
}

QCoro::Task<HttpResponse> ValidatorClient::deleteFromTerminal(std::int64_t terminalId, QString id) {
    HttpResponse unsent;
    const std::optional<QString> segment = pathEndingWith(QStringLiteral("/"), id, unsent);
    if (!segment)
        co_return unsent;
    PlainRequest request{.method = "DELETE",
                         .url = terminalUrl(terminalId, *segment),
                         .contentType = {},
                         .body = {}};
    QCoro::Task<HttpResponse> sending =
        HttpExchange::send(std::move(request), requestTimeLimits().exchange);
    co_return co_await std::move(sending);
}

} // namespace zemtal
