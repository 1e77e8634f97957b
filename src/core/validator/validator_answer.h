#pragma once

// What the validator answered a request that did not succeed, typed as the staff need to know
// it: whether anything answered, the status, and which of its known messages it gave. The
// pages word it; the console keeps HttpResponse::describe().

#include "core/validator/http.h"

#include <QString>

#include <optional>

namespace zemtal {

struct ValidatorAnswer {
    enum class Kind {
        Answered,          // with `status`
        TimedOut,          // nothing within the request's time limit
        ConnectionRefused, // nothing listens at the validator's address
        ConnectionFailed,  // no answer otherwise: the connection broke, or was never made
    };
    // The validator's messages the panel knows.
    enum class Message {
        None,                  // the answer held no "message"
        CustomerNotFound,      // "Customer not found"
        CustomerAlreadyExists, // "Customer already exists"
        TerminalNotFound,      // "Terminal not found"
        Other,                 // any other text: `messageText`
    };

    Kind kind = Kind::ConnectionFailed;
    int status = 0;
    Message message = Message::None;
    QString messageText = {}; // the "message" as it came; empty when none

    bool answered() const { return kind == Kind::Answered; }

    static ValidatorAnswer of(const HttpResponse &response);
    // An answer kept as its status and "message" (which may be empty).
    static ValidatorAnswer answered(int status, const QString &messageText);
};

// The answer's "message" when the body is a JSON object holding it as a string.
std::optional<QString> answerMessage(const HttpResponse &response);

} // namespace zemtal
