#pragma once

// The validator's customer operations besides the list: creation with a face picture,
// deletion, and face capture on a terminal, sent through ValidatorClient. They judge the
// answers, so the pages only show what became of them.

#include "core/customers/user.h"
#include "core/validator/http.h"
#include "core/validator/request_cancel.h"
#include "core/validator/validator_answer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <optional>

namespace zemtal {

// What a capture answered: the picture's path, a string member of a JSON object. Throws
// otherwise.
QString capturedImagePath(const HttpResponse &response);

// What became of an addition or a deletion.
struct CustomerOutcome {
    // NoAnswer: none came, though the request may have been carried out (HttpResponse::
    // mayHaveArrived): only the customer list can tell.
    enum class Result { Done, AlreadyExists, Failed, NoAnswer };
    Result result = Result::Failed;
    QString reason; // when it failed or got no answer: why, for the console
    // False when the request can't have reached the validator (never sent: an id that can't
    // be sent, a picture that can't be read): then nothing changed there.
    bool mayHaveReached = true;
    // When the validator answered a deletion with a refusal: what it said.
    std::optional<ValidatorAnswer> answer = {};
};

// Creates the customer with the picture read from `picturePath` (a regular file of at most
// maxPictureBytes, read off the interface thread). Already exists: the validator refused the
// id with status 400 and the message "Customer already exists".
QCoro::Task<CustomerOutcome> requestCustomerAddition(User user, QString picturePath);

// Deletes the customer; any answer below 400 counts as done.
QCoro::Task<CustomerOutcome> requestCustomerDeletion(QString id);

// A face captured on a terminal.
struct FaceCapture {
    // Given up by its caller: nothing else holds, and nothing changes.
    bool cancelled = false;
    // The capture answered with success, so it decides the picture's path (none when its
    // answer named no usable one); otherwise the path chosen before stays.
    bool decidesPath = false;
    std::optional<QString> imagePath;
    std::optional<QByteArray> picture; // the picture's bytes, when all went well
    QString failure;                   // empty when all went well
};
// A failure is written to the console ("Error in remote face capture", then why).
// `cancel` (if any) gives the capture up: its request is aborted, and an answer or a picture
// that comes all the same is dropped.
QCoro::Task<FaceCapture> requestFaceCapture(std::int64_t terminalId,
                                            std::chrono::milliseconds timeLimit,
                                            QPointer<RequestCancel> cancel = {});

// One console line on a failed request: the status (or why no answer came) and the message.
QString describeFailure(const HttpResponse &response);

} // namespace zemtal
