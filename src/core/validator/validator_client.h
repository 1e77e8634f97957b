#pragma once

// Every request the panel sends to the validator, and the only place that knows its endpoints.
// Each sends on a client of its own (a dropped connection or a stuck reply of one request can't
// touch another), except the customer list, which keeps one client for the program's life, and
// the terminal requests, which runs and refills send by the thousand: each goes on a connection
// of its own, on this thread (see http_exchange.h).
// They only send and collect: judging an answer is the caller's business.

#include "core/validator/http.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>

namespace zemtal {

class RequestCancel;

class ValidatorClient {
public:
    // GET /config.
    static QCoro::Task<HttpResponse> getConfig(std::chrono::milliseconds timeLimit);

    // GET /hikvision/customer: the whole customer list.
    static QCoro::Task<HttpResponse> getCustomers();

    // POST /hikvision/customer as a multipart form: "data", the compact JSON {"id","name"},
    // then "image", the picture named "face.jpg" as application/octet-stream.
    static QCoro::Task<HttpResponse> createCustomer(QByteArray customerJson, QByteArray image);

    // DELETE /hikvision/customer/{id}, the id percent-encoded as one path segment. An id that
    // can't stand as one ("", ".", "..") is never sent: the response holds no answer and says
    // why.
    static QCoro::Task<HttpResponse> deleteCustomer(QString id);

    // POST /hikvision/devices/{terminal id}/face-capture, no body. The validator answers once
    // the face is captured, so the wait is bounded by `timeLimit` without any byte arriving.
    // `cancel` (if any) aborts the request when cancelled.
    static QCoro::Task<HttpResponse> captureFace(std::int64_t terminalId,
                                                 std::chrono::milliseconds timeLimit,
                                                 const RequestCancel *cancel = nullptr);

    // POST /hikvision/devices/{terminal id}/customer with the JSON {"id","name"}. A redirect
    // is an answer outside 200 to 299, not a place to send the customer to.
    static QCoro::Task<HttpResponse> addToTerminal(std::int64_t terminalId,
                                                   QByteArray customerJson);

    // DELETE /hikvision/devices/{terminal id}/customer/{id}, the id as one path segment (not
    // sent, like deleteCustomer, when it can't stand as one); redirects are not followed.
    static QCoro::Task<HttpResponse> deleteFromTerminal(std::int64_t terminalId, QString id);
};

} // namespace zemtal
