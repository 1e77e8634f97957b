#include "core/validator/http_exchange.h"

#include "core/platform/in_flight_work.h"

#include <QCoroSignal>

#include <memory>
#include <utility>

namespace zemtal {

namespace {

QByteArray wireRequest(const PlainRequest &request) {
    QByteArray target = request.url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (request.url.hasQuery())
        target += '?' + request.url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray wire =
        request.method + ' ' + target + " HTTP/1.1\r\nHost: " +
        request.url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() +
        "\r\nConnection: close\r\n";
    if (!request.contentType.isEmpty())
        wire += "Content-Type: " + request.contentType + "\r\n";
    if (!request.body.isEmpty() || request.method == "POST")
        wire += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    return wire + "\r\n" + request.body;
}

QString endpoint(const QString &host, quint16 port) {
    return host + QLatin1Char(':') + QString::number(port);
}

QNetworkReply::NetworkError networkError(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

QCoro::Task<HttpResponse> HttpExchange::send(PlainRequest request,
                                             std::chrono::milliseconds timeLimit) {
    const InFlightWork inFlight;
    if (request.url.scheme() != QLatin1String("http") || request.url.host().isEmpty()) {
        HttpResponse unsent;
        unsent.errorText = QStringLiteral("not an http address: %1").arg(request.url.toString());
        co_return unsent;
    }
    // Deleted later: the coroutine goes on from the exchange's own signal.
    const std::unique_ptr<HttpExchange, void (*)(HttpExchange *)> exchange(
        new HttpExchange(wireRequest(request), request.url.host(), quint16(request.url.port(80)),
                         timeLimit),
        [](HttpExchange *ended) { ended->deleteLater(); });
    exchange->start();
    if (!exchange->_ended) // a failure may have ended it at once
        co_await qCoro(exchange.get(), &HttpExchange::ended);
    co_return exchange->_response;
}

QHash<QString, QHostAddress> &HttpExchange::addressesThatAnswered() {
    static QHash<QString, QHostAddress> addresses;
    return addresses;
}

HttpExchange::HttpExchange(QByteArray wire, QString host, quint16 port,
                           std::chrono::milliseconds timeLimit)
    : _wire(std::move(wire))
    , _host(std::move(host))
    , _port(port)
    , _timeLimit(timeLimit) {
    _limit.setSingleShot(true);
    connect(&_limit, &QTimer::timeout, this, [this] {
        // Even a status that had arrived: the answer is incomplete.
        _response.timedOut = true;
        fail(QNetworkReply::OperationCanceledError, noAnswerWithin(_timeLimit));
    });
    connect(&_socket, &QTcpSocket::connected, this, &HttpExchange::connected);
    connect(&_socket, &QTcpSocket::readyRead, this, &HttpExchange::readAnswer);
    connect(&_socket, &QTcpSocket::disconnected, this, &HttpExchange::connectionClosed);
    connect(&_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::socketFailed);
}

void HttpExchange::start() {
    _limit.start(_timeLimit); // for the whole exchange, a second try included
    const QHostAddress answered = addressesThatAnswered().value(endpoint(_host, _port));
    _viaAddressThatAnswered = !answered.isNull();
    if (_viaAddressThatAnswered)
        _socket.connectToHost(answered, _port);
    else
        _socket.connectToHost(_host, _port);
}

void HttpExchange::connected() {
    _viaAddressThatAnswered = false;
    addressesThatAnswered().insert(endpoint(_host, _port), _socket.peerAddress());
    _socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    _socket.write(_wire);
}

void HttpExchange::readAnswer() {
    if (_ended)
        return;
    switch (_reader.feed(_socket.readAll())) {
    case HttpAnswerReader::State::Incomplete:
        return;
    case HttpAnswerReader::State::Malformed:
        fail(QNetworkReply::ProtocolFailure,
             QStringLiteral("malformed answer: %1").arg(_reader.fault()));
        return;
    case HttpAnswerReader::State::Complete:
        _response.status = _reader.status();
        _response.contentType = _reader.contentType();
        _response.body = _reader.body();
        end();
        return;
    }
}

void HttpExchange::connectionClosed() {
    readAnswer(); // what arrived before the close
    if (_ended)
        return;
    if (_reader.closed() == HttpAnswerReader::State::Complete) {
        readAnswer();
        return;
    }
    fail(QNetworkReply::RemoteHostClosedError,
         QStringLiteral("connection closed before the whole answer"));
}

void HttpExchange::socketFailed(QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError) {
        connectionClosed();
    } else if (_viaAddressThatAnswered && !_ended) {
        // Nothing was sent: the name's addresses are tried, once, outside the socket's signal.
        _viaAddressThatAnswered = false;
        addressesThatAnswered().remove(endpoint(_host, _port));
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (_ended)
                    return;
                _socket.abort();
                _socket.connectToHost(_host, _port);
            },
            Qt::QueuedConnection);
    } else if (!_ended) {
        fail(networkError(error), _socket.errorString());
    }
}

void HttpExchange::fail(QNetworkReply::NetworkError error, const QString &text) {
    _response.error = error;
    _response.errorText = text;
    end();
}

void HttpExchange::end() {
    _ended = true;
    _limit.stop();
    // The connection closes as the exchange is deleted: closed now, from inside the socket's own
    // signal, it would pull the socket's engine from under it. Queued, so that the awaiting
    // coroutine goes on outside those signals too.
    _socket.disconnect(this);
    QMetaObject::invokeMethod(this, &HttpExchange::ended, Qt::QueuedConnection);
}

} // namespace zemtal
