#pragma once

// A bare HTTP server on the validator's port that records every request as it arrived on
// the wire and answers each with a status chosen by the test.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>

namespace zemtal::test {

class RecordingValidator : public QAbstractHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path; // as sent, percent-encoding kept
        QByteArray contentType;
        QByteArray body;
    };

    explicit RecordingValidator(int status = 200);
    bool listening() const { return !servers().isEmpty(); }

    QList<Request> requests;
    int status;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
};

} // namespace zemtal::test
