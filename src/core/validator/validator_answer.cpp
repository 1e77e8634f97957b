#include "core/validator/validator_answer.h"

#include "core/support/json_reader.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace zemtal {

namespace {

ValidatorAnswer::Message knownMessage(const QString &text) {
    using Message = ValidatorAnswer::Message;
    static const std::array<std::pair<QLatin1String, Message>, 3> known = {{
        {QLatin1String("Customer not found"), Message::CustomerNotFound},
        {QLatin1String("Customer already exists"), Message::CustomerAlreadyExists},
        {QLatin1String("Terminal not found"), Message::TerminalNotFound},
    }};
    const QString trimmed = text.trimmed();
    for (const auto &[words, message] : known) {
        if (trimmed.compare(words, Qt::CaseInsensitive) == 0)
            return message;
    }
    return Message::Other;
}

ValidatorAnswer::Kind kindOf(const HttpResponse &response) {
    using Kind = ValidatorAnswer::Kind;
    if (response.answered())
        return Kind::Answered;
    if (response.timedOut)
        return Kind::TimedOut;
    if (response.error == QNetworkReply::ConnectionRefusedError)
        return Kind::ConnectionRefused;
    return Kind::ConnectionFailed;
}

} // namespace

ValidatorAnswer ValidatorAnswer::of(const HttpResponse &response) {
    if (!response.answered())
        return ValidatorAnswer{.kind = kindOf(response), .status = response.status};
    return answered(response.status, answerMessage(response).value_or(QString()));
}

ValidatorAnswer ValidatorAnswer::answered(int status, const QString &messageText) {
    ValidatorAnswer answer{.kind = Kind::Answered, .status = status};
    if (!messageText.trimmed().isEmpty()) {
        answer.message = knownMessage(messageText);
        answer.messageText = messageText;
    }
    return answer;
}

std::optional<QString> answerMessage(const HttpResponse &response) {
    nlohmann::json body;
    try {
        body = parseJson(response.body);
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
    if (!body.is_object())
        return std::nullopt;
    const auto message = body.find("message");
    if (message == body.end() || !message->is_string())
        return std::nullopt;
    return QString::fromStdString(message->get<std::string>());
}

} // namespace zemtal
