#pragma once

// A local update server for the tests: HTTPS on 127.0.0.1 with a certificate made for the
// test run, or plain HTTP, answering each path as the test says.

#include "core/update/update_source.h"
#include "tls_front.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace zemtal::test {

// How a body travels.
enum class Delivery {
    WithLength,    // a Content-Length header
    WithoutLength, // no length header; the connection closes after the body
    Gzip,          // compressed, with the compressed length
    CutMidway,     // the full length announced, half the body sent, then the connection closes
    HeldMidway,    // the full length announced, half the body sent, the rest never
};

struct Answer {
    int status = 200;
    QByteArray body;
    Delivery delivery = Delivery::WithLength;
    QByteArray location; // a redirect's target

    static Answer ok(QByteArray content, Delivery delivery = Delivery::WithLength) {
        return {200, std::move(content), delivery, {}};
    }
    static Answer error(int code) { return {code, "no such build", Delivery::WithLength, {}}; }
    static Answer redirect(const QUrl &to) {
        return {302, {}, Delivery::WithLength, to.toEncoded()};
    }
};

class UpdateServer : public QAbstractHttpServer {
public:
    enum class Transport { Https, PlainHttp };

    explicit UpdateServer(Transport transport = Transport::Https);

    // Answers GET `path` so from now on; a path without an answer gets 404.
    void answer(const QString &path, Answer answer);
    // Serves `build` where the panel looks for it, and `signatureFile` beside it.
    void publish(const QByteArray &build, const QByteArray &signatureFile);

    QUrl url(const QString &path) const;
    // The paths requested so far, in order.
    const QStringList &requests() const { return _requests; }

    // Where the panel fetches builds from this server, trusting its certificate only.
    UpdateSource source(const QByteArray &publicKeyHex) const;
    // Client settings that trust the test certificate and nothing else.
    static QSslConfiguration trustingConfiguration();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QString _scheme;
    quint16 _port = 0;
    std::unique_ptr<TlsFront> _tlsFront;
    QHash<QString, Answer> _answers;
    QStringList _requests;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

} // namespace zemtal::test
