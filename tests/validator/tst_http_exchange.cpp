// Terminal requests read their answers themselves: every answer a sender may write, whole,
// framed in any way, in any pieces, or broken off or malformed, ends as the answer or as why
// none came, within bounds.

#include "test_main.h"

#include "core/validator/http_answer_reader.h"
#include "core/validator/http_exchange.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace zemtal;
using namespace std::chrono_literals;

using State = HttpAnswerReader::State;

namespace {

// Listens on a loopback port and, once a connection has sent its request head and the body it
// announces, writes `reply` and then closes the connection if `closes`. It keeps what it read.
class RawServer : public QObject {
public:
    RawServer(QByteArray reply, bool closes)
        : _reply(std::move(reply))
        , _closes(closes) {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = _server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        if (!_server.listen(QHostAddress::LocalHost))
            qFatal("no loopback port");
    }

    QUrl url(const QString &path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path));
    }
    const QByteArray &received() const { return _received; }

private:
    void read(QTcpSocket *socket) {
        _received += socket->readAll();
        const qsizetype headEnd = _received.indexOf("\r\n\r\n");
        const qsizetype length = _received.indexOf("Content-Length: ");
        const qsizetype bodyLength =
            length < 0 ? 0 : _received.mid(length + 16, _received.indexOf('\r', length)).toInt();
        if (headEnd < 0 || _received.size() < headEnd + 4 + bodyLength || _answered)
            return;
        _answered = true;
        socket->write(_reply);
        if (_closes)
            socket->disconnectFromHost();
    }

    QTcpServer _server;
    QByteArray _reply;
    bool _closes;
    QByteArray _received;
    bool _answered = false;
};

} // namespace

class TestHttpExchange : public QObject {
    Q_OBJECT

private slots:
    void readsAnswersInAnyPieces_data();
    void readsAnswersInAnyPieces();
    void givesTheAnswerOrWhyNoneCame_data();
    void givesTheAnswerOrWhyNoneCame();
    void writesTheRequestWhole();
    void aRefusedConnectionIsNoAnswer();
    void theAddressThatAnsweredGoesFirstTillItRefuses();
};

void TestHttpExchange::readsAnswersInAnyPieces_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("thenClosed"); // the connection ends after the bytes
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    const QByteArray longLine = "X-Filler: " + QByteArray(HttpAnswerReader::maxHeadBytes, 'a');
    QTest::newRow("length") << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 5\r\n\r\nhello")
                            << false << State::Complete << 201 << QByteArray("hello");
    QTest::newRow("length, bytes after it ignored")
        << QByteArray("HTTP/1.0 200 OK\r\ncontent-length:  2 \r\n\r\nokHTTP/1.1 500") << false
        << State::Complete << 200 << QByteArray("ok");
    QTest::newRow("chunked, extension and trailer")
        << QByteArray("HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "4;name=x\r\n{\"me\r\nB\r\nssage\":\"x\"}\r\n0\r\nX-Trailer: 1\r\n\r\n")
        << false << State::Complete << 404 << QByteArray(R"({"message":"x"})");
    QTest::newRow("to the close") << QByteArray("HTTP/1.1 200 OK\r\n\r\nall of it") << true
                                  << State::Complete << 200 << QByteArray("all of it");
    QTest::newRow("no body for 204") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false
                                     << State::Complete << 204 << QByteArray();
    QTest::newRow("informational answer first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1")
        << false << State::Complete << 200 << QByteArray("1");
    QTest::newRow("cut in the body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf") << true
        << State::Incomplete << 200 << QByteArray("half");
    QTest::newRow("cut in a chunk")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nhalf") << true
        << State::Incomplete << 200 << QByteArray("half");
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false << State::Malformed
                              << 0 << QByteArray();
    QTest::newRow("status out of range") << QByteArray("HTTP/1.1 999 What\r\n\r\n") << false
                                         << State::Malformed << 0 << QByteArray();
    QTest::newRow("lengths that disagree")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab")
        << false << State::Malformed << 200 << QByteArray();
    QTest::newRow("length not a number")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false << State::Malformed
        << 200 << QByteArray();
    QTest::newRow("length past the bound")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n") << false
        << State::Malformed << 200 << QByteArray();
    QTest::newRow("chunk past the bound")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\n") << false
        << State::Malformed << 200 << QByteArray();
    QTest::newRow("chunk size not hexadecimal")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << false
        << State::Malformed << 200 << QByteArray();
    QTest::newRow("coding it can't read")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n") << false
        << State::Malformed << 200 << QByteArray();
    QTest::newRow("head past the bound") << QByteArray("HTTP/1.1 200 OK\r\n" + longLine) << false
                                         << State::Malformed << 0 << QByteArray();
}

void TestHttpExchange::readsAnswersInAnyPieces() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, thenClosed);
    QFETCH(State, state);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    // Whole, and a byte at a time: where the pieces break must not matter.
    HttpAnswerReader whole;
    whole.feed(bytes);
    HttpAnswerReader bytewise;
    for (const char byte : std::as_const(bytes))
        bytewise.feed(QByteArrayView(&byte, 1));
    for (HttpAnswerReader *reader : {&whole, &bytewise}) {
        if (thenClosed)
            reader->closed();
        QCOMPARE(reader->state(), state);
        QCOMPARE(reader->status(), status);
        if (state != State::Malformed)
            QCOMPARE(reader->body(), body);
        QCOMPARE(reader->fault().isEmpty(), state != State::Malformed);
    }
}

void TestHttpExchange::givesTheAnswerOrWhyNoneCame_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<bool>("timedOut");

    QTest::newRow("answer by its length, the connection left open")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2"
                      "\r\n\r\n{}")
        << false << 200 << QByteArray("{}") << QNetworkReply::NoError << false;
    QTest::newRow("answer to the close")
        << QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\n{\"message\":\"x\"}") << true
        << 500 << QByteArray(R"({"message":"x"})") << QNetworkReply::NoError << false;
    QTest::newRow("redirect, not followed")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\n"
                      "Content-Length: 0\r\n\r\n")
        << false << 302 << QByteArray() << QNetworkReply::NoError << false;
    QTest::newRow("closed without a byte") << QByteArray() << true << 0 << QByteArray()
                                           << QNetworkReply::RemoteHostClosedError << false;
    QTest::newRow("closed in the body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc") << true << 0
        << QByteArray() << QNetworkReply::RemoteHostClosedError << false;
    QTest::newRow("malformed") << QByteArray("garbage\r\n\r\n") << false << 0 << QByteArray()
                               << QNetworkReply::ProtocolFailure << false;
    QTest::newRow("status without its body within the limit")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc") << false << 0
        << QByteArray() << QNetworkReply::OperationCanceledError << true;
}

void TestHttpExchange::givesTheAnswerOrWhyNoneCame() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, closes);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(bool, timedOut);
    const RawServer server(reply, closes);

    const HttpResponse response = QCoro::waitFor(HttpExchange::send(
        {"DELETE", server.url(QStringLiteral("/hikvision/devices/1/customer/7")), {}, {}}, 300ms));

    QCOMPARE(response.status, status);
    QCOMPARE(response.body, body);
    QCOMPARE(response.error, error);
    QCOMPARE(response.timedOut, timedOut);
    // Sent, and no answer came: the validator may have carried it out.
    QCOMPARE(response.mayHaveArrived(), status == 0);
    QCOMPARE(response.errorText.isEmpty(), status != 0);
    if (timedOut)
        QCOMPARE(response.describe(), QStringLiteral("no answer within 0.3 s"));
}

void TestHttpExchange::writesTheRequestWhole() {
    const RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false);
    const QUrl url = server.url(QStringLiteral("/hikvision/devices/2/customer"));

    const HttpResponse response = QCoro::waitFor(
        HttpExchange::send({"POST", url, "application/json", R"({"id":"7","name":"Ana"})"}, 1s));

    QCOMPARE(response.status, 200);
    QCOMPARE(server.received(), "POST /hikvision/devices/2/customer HTTP/1.1\r\nHost: 127.0.0.1:" +
                                    QByteArray::number(url.port()) +
                                    "\r\nConnection: close\r\nContent-Type: application/json\r\n"
                                    "Content-Length: 23\r\n\r\n{\"id\":\"7\",\"name\":\"Ana\"}");
}

void TestHttpExchange::aRefusedConnectionIsNoAnswer() {
    QUrl url;
    {
        const RawServer gone({}, true); // its port, free again
        url = gone.url(QStringLiteral("/hikvision/devices/1/customer"));
    }

    const HttpResponse response =
        QCoro::waitFor(HttpExchange::send({"POST", url, "application/json", "{}"}, 1s));

    QCOMPARE(response.status, 0);
    QCOMPARE(response.error, QNetworkReply::ConnectionRefusedError);
    QVERIFY(!response.errorText.isEmpty());
}

// "localhost" names more than one address: the one that took the last connection is tried first,
// and one that refuses is forgotten for the name's own, within the same exchange.
void TestHttpExchange::theAddressThatAnsweredGoesFirstTillItRefuses() {
    const RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true);
    QUrl url = server.url(QStringLiteral("/hikvision/devices/1/customer"));
    url.setHost(QStringLiteral("localhost"));
    const QString endpoint = QStringLiteral("localhost:%1").arg(url.port());
    auto &answered = HttpExchange::addressesThatAnswered();
    answered.insert(endpoint, QHostAddress(QStringLiteral("127.0.0.2"))); // nothing listens there

    const HttpResponse response =
        QCoro::waitFor(HttpExchange::send({"POST", url, "application/json", "{}"}, 5s));

    QCOMPARE(response.status, 200);
    QCOMPARE(answered.value(endpoint), QHostAddress(QHostAddress::LocalHost));
    answered.remove(endpoint);
}

ZEMTAL_TEST_GUILESS_MAIN(TestHttpExchange)
#include "tst_http_exchange.moc"
