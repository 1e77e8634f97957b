#include "core/journal/change_history_line.h"

#include "core/support/json_fields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <utility>

namespace zemtal {

namespace {

using Kind = ChangeHistoryLine::Kind;

constexpr std::array kindNames{
    std::pair(Kind::Change, "change"),       std::pair(Kind::NotMade, "notMade"),
    std::pair(Kind::Delivered, "delivered"), std::pair(Kind::Superseded, "superseded"),
    std::pair(Kind::Refused, "refused"),     std::pair(Kind::Seen, "seen"),
};

[[noreturn]] void refuse(const char *what, const nlohmann::json &object) {
    throw nlohmann::json::other_error::create(501, what, &object);
}

Kind kindOf(const nlohmann::json &object) {
    const QString text = json_fields::requireString(object, "kind");
    for (const auto &[kind, name] : kindNames) {
        if (text == QLatin1String(name))
            return kind;
    }
    refuse("\"kind\" is no kind of history line", object);
}

const char *kindName(Kind kind) {
    for (const auto &[known, name] : kindNames) {
        if (known == kind)
            return name;
    }
    return "";
}

QDateTime timeOf(const nlohmann::json &object) {
    const QDateTime at =
        QDateTime::fromString(json_fields::requireString(object, "at"), Qt::ISODateWithMs);
    if (!at.isValid())
        refuse("\"at\" is no time", object);
    return at.toUTC();
}

} // namespace

ChangeHistoryLine ChangeHistoryLine::fromJson(const nlohmann::json &object) {
    ChangeHistoryLine line;
    line.kind = kindOf(object);
    line.change = json_fields::requireString(object, "change");
    if (line.change.isEmpty())
        refuse("\"change\" is empty", object);
    line.at = timeOf(object);
    if (line.kind == Kind::Change || line.kind == Kind::NotMade) {
        const QString action = json_fields::requireString(object, "action");
        if (action != QLatin1String("Add") && action != QLatin1String("Delete"))
            refuse("\"action\" is neither Add nor Delete", object);
        line.action = action == QLatin1String("Add") ? SyncAction::Add : SyncAction::Delete;
        line.userId = json_fields::requireString(object, "userId");
        line.userName = json_fields::requireString(object, "userName");
        line.account = json_fields::requireString(object, "account");
    } else if (line.isTerminalOutcome()) {
        line.terminalId = json_fields::requireInteger(object, "terminalId");
        line.terminalName = json_fields::requireString(object, "terminalName");
        if (line.kind == Kind::Refused) {
            const std::int64_t status = json_fields::requireInteger(object, "status");
            if (status < 0 || status > std::numeric_limits<int>::max())
                refuse("\"status\" is no HTTP status", object);
            line.status = int(status);
            line.reason = json_fields::requireString(object, "reason");
        }
    }
    return line;
}

nlohmann::ordered_json ChangeHistoryLine::toJson() const {
    nlohmann::ordered_json object;
    object["kind"] = kindName(kind);
    object["change"] = change.toStdString();
    object["at"] = at.toUTC().toString(Qt::ISODateWithMs).toStdString();
    if (kind == Kind::Change || kind == Kind::NotMade) {
        object["action"] = syncActionText(action);
        object["userId"] = userId.toStdString();
        object["userName"] = userName.toStdString();
        object["account"] = account.toStdString();
    } else if (isTerminalOutcome()) {
        object["terminalId"] = terminalId;
        object["terminalName"] = terminalName.toStdString();
        if (kind == Kind::Refused) {
            object["status"] = status;
            object["reason"] = reason.toStdString();
        }
    }
    return object;
}

} // namespace zemtal
