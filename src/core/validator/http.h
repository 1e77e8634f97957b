#pragma once

// What every conversation with the validator service shares: its addresses, and waiting
// for one reply within a time limit. Callers send with a QNetworkAccessManager of their own
// (one per request; the customer list keeps one for the program's life) and await the reply;
// terminal requests go through HttpExchange (http_exchange.h) and answer the same way.

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <chrono>

namespace zemtal {

struct HttpResponse {
    int status = 0; // 0: no answer arrived (refused, cut, timed out, or never sent)
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    bool timedOut = false; // abandoned when its time limit ran out
    QByteArray contentType;
    QByteArray body;

    bool answered() const { return status > 0; }
    // No answer came, yet the request may have reached the validator and been carried out: it
    // was sent, and its time limit ran out or the connection failed.
    bool mayHaveArrived() const;
    // Never sent at all (an address that could not be made): nothing reached the validator.
    bool neverSent() const { return !answered() && !mayHaveArrived(); }
    bool isSuccess() const { return status >= 200 && status < 300; }
    // One line for the console: the status, or why no answer came.
    QString describe() const;
};

// How long a request to the validator may take, whole, before it is abandoned: a program that
// accepts the connection and never answers must not leave a page loading for good.
struct RequestTimeLimits {
    // Reading the validator's configuration: the check after a start, the gym's address.
    std::chrono::milliseconds lookup = std::chrono::seconds(15);
    // The customer list, creating and deleting customers, handing a change to a terminal.
    std::chrono::milliseconds exchange = std::chrono::seconds(30);
};
// The limits every request uses; tests shorten them.
RequestTimeLimits &requestTimeLimits();

// Why a request abandoned at its time limit got no answer, for its console line.
QString noAnswerWithin(std::chrono::milliseconds timeLimit);

// Waits until the reply has finished, or aborts it once `timeLimit` has passed, and collects
// it. The reply is deleted afterwards.
QCoro::Task<HttpResponse> awaitResponse(QNetworkReply *reply, std::chrono::milliseconds timeLimit);

// Where the validator answers, without a path: the build's address (settings::validatorBaseUrl)
// unless changed. Tests point it at a port of their own, so test programs run side by side.
QString &validatorBaseUrl();

// The validator's address followed by a path (and query), e.g. "/config".
QUrl validatorUrl(const QString &pathAndQuery);

// The text percent-encoded so that it stands as exactly one path segment. Throws
// std::invalid_argument for "", "." and "..": the request's dot segments are resolved before
// it is sent, however they are encoded, so those never stay one segment.
QString encodePathSegment(const QString &segment);

} // namespace zemtal
