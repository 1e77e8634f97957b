#pragma once

// One request sent on a connection of its own, and its whole answer read, on the calling
// thread. The network access manager hands each request to a thread of its own and back, and
// on this machine that costs as much as the request itself: runs and refills, which send
// thousands of terminal requests one after another, send them this way.

#include "core/validator/http.h"
#include "core/validator/http_answer_reader.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace zemtal {

struct PlainRequest {
    QByteArray method;
    QUrl url;               // http only
    QByteArray contentType; // none when empty
    QByteArray body;
};

class HttpExchange : public QObject {
    Q_OBJECT

public:
    // Sends the request and gives its answer, or why none came within `timeLimit` (the whole
    // exchange, connecting included). No redirect is followed: it is an answer like another.
    static QCoro::Task<HttpResponse> send(PlainRequest request,
                                          std::chrono::milliseconds timeLimit);

    // For each "host:port", the address that last took a connection: the next exchange goes
    // there first. "localhost" names two addresses, and a validator that listens on one of them
    // only would cost each request a refusal on the other (a second long on Windows). One that
    // refuses the connection is forgotten, and the name's addresses are tried again.
    static QHash<QString, QHostAddress> &addressesThatAnswered();

signals:
    void ended();

private:
    HttpExchange(QByteArray wire, QString host, quint16 port, std::chrono::milliseconds timeLimit);
    void start();
    void connected();
    void readAnswer();
    void connectionClosed();
    void socketFailed(QAbstractSocket::SocketError error);
    void fail(QNetworkReply::NetworkError error, const QString &text);
    void end();

    QByteArray _wire; // the request as it is written
    QString _host;
    quint16 _port = 0;
    bool _viaAddressThatAnswered = false; // connecting to it
    std::chrono::milliseconds _timeLimit;
    QTcpSocket _socket;
    QTimer _limit;
    HttpAnswerReader _reader;
    HttpResponse _response;
    bool _ended = false;
};

} // namespace zemtal
