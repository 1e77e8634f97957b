#include "update_server.h"

#include "test_files.h"

#include "core/platform/platform.h"

#include <QHttpServerRequest>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <zlib.h>

namespace zemtal::test {

namespace {

struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
};

// The self-signed certificate for 127.0.0.1 that the build made.
const TestCertificate &testCertificate() {
    static const TestCertificate made = [] {
        TestCertificate result{QSslCertificate(readFile(QStringLiteral(ZEMTAL_TEST_CERTIFICATE))),
                               QSslKey(readFile(QStringLiteral(ZEMTAL_TEST_KEY)), QSsl::Rsa)};
        if (result.certificate.isNull() || result.key.isNull())
            qFatal("the test certificate cannot be read");
        return result;
    }();
    return made;
}

QByteArray gzip(const QByteArray &data) {
    z_stream stream{};
    // 16 + 15: a gzip wrapper around the largest window.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("zlib cannot start");
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        qFatal("zlib cannot compress");
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

UpdateServer::UpdateServer(Transport transport)
    : _scheme(transport == Transport::Https ? QStringLiteral("https") : QStringLiteral("http")) {
    const bool tlsInFront = transport == Transport::Https && TlsFront::needed();
    if (transport == Transport::Https && !tlsInFront)
        sslSetup(testCertificate().certificate, testCertificate().key);
    _port = listen(QHostAddress::LocalHost, 0);
    if (_port == 0)
        qFatal("the test update server cannot listen");
    if (tlsInFront) {
        _tlsFront = std::make_unique<TlsFront>(_port, QStringLiteral(ZEMTAL_TEST_CERTIFICATE),
                                               QStringLiteral(ZEMTAL_TEST_KEY));
        _port = _tlsFront->port();
    }
}

void UpdateServer::answer(const QString &path, Answer answer) {
    _answers.insert(path, answer);
}

void UpdateServer::publish(const QByteArray &build, const QByteArray &signatureFile) {
    const QString path = platform::updateDownloadPath();
    answer(path, Answer::ok(build));
    answer(path + QStringLiteral(".sig"), Answer::ok(signatureFile));
}

QUrl UpdateServer::url(const QString &path) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(_scheme).arg(_port).arg(path));
}

UpdateSource UpdateServer::source(const QByteArray &publicKeyHex) const {
    return UpdateSource{url(platform::updateDownloadPath()), publicKeyHex, trustingConfiguration()};
}

QSslConfiguration UpdateServer::trustingConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({testCertificate().certificate});
    return configuration;
}

bool UpdateServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    const QString path = request.url().path();
    _requests.append(path);
    const Answer answer = _answers.value(path, Answer::error(404));
    QByteArray body = answer.delivery == Delivery::Gzip ? gzip(answer.body) : answer.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                      reasonPhrase(answer.status) +
                      "\r\nContent-Type: application/octet-stream\r\n";
    if (!answer.location.isEmpty())
        head += "Location: " + answer.location + "\r\n";
    if (answer.delivery == Delivery::Gzip)
        head += "Content-Encoding: gzip\r\n";
    if (answer.delivery == Delivery::WithoutLength)
        head += "Connection: close\r\n";
    else
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (answer.delivery == Delivery::CutMidway || answer.delivery == Delivery::HeldMidway)
        body.truncate(body.size() / 2);
    socket->write(head + "\r\n" + body);
    const bool closeAfter =
        answer.delivery == Delivery::WithoutLength || answer.delivery == Delivery::CutMidway;
    if (closeAfter)
        socket->disconnectFromHost();
    return true;
}

void UpdateServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket) {
    socket->disconnectFromHost();
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace zemtal::test
