#include "recording_validator.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>

namespace zemtal::test {

RecordingValidator::RecordingValidator(int status)
    : status(status) {
    listen(QHostAddress::LocalHost, 5001);
}

bool RecordingValidator::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    const auto methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
    requests.append({QByteArray(methods.valueToKey(static_cast<int>(request.method()))).toUpper(),
                     request.url().path(QUrl::FullyEncoded).toLatin1(),
                     request.value("content-type"), request.body()});
    const auto statusCode = static_cast<QHttpServerResponder::StatusCode>(status);
    auto responder = makeResponder(request, socket);
    if (status >= 300 && status < 400)
        responder.write({{"Location", "/elsewhere"}}, statusCode); // a redirect that leads on
    else
        responder.write(statusCode);
    return true;
}

} // namespace zemtal::test
