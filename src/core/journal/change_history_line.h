#pragma once

#include "core/journal/sync_register.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace zemtal {

// One line of the change history (hikvision/history.jsonl): a customer change made in this
// panel, or what later became of it. Lines name their change by `change`, an id given when
// the change was made.
struct ChangeHistoryLine {
    enum class Kind {
        Change,     // the validator made the change, and the journal took it
        NotMade,    // the change was asked for, but the validator did not make it
        Delivered,  // a terminal took the change
        Superseded, // a terminal got a later change of the customer instead
        Refused,    // a terminal refused it (`status`, `reason`)
        Seen,       // the staff have seen that the change was not made
    };
    Kind kind = Kind::Change;
    QString change;
    QDateTime at; // UTC
    // Change and NotMade: what was changed, and the account that did it.
    SyncAction action = SyncAction::Add;
    QString userId = {};
    QString userName = {};
    QString account = {};
    // Delivered, Superseded and Refused: the terminal.
    std::int64_t terminalId = 0;
    QString terminalName = {};
    // Refused: the validator's answer and its "message".
    int status = 0;
    QString reason = {};

    bool isTerminalOutcome() const {
        return kind == Kind::Delivered || kind == Kind::Superseded || kind == Kind::Refused;
    }

    // Strict: "kind", "change" and "at" (ISO 8601 with milliseconds), then the members of
    // that kind, each of its type.
    static ChangeHistoryLine fromJson(const nlohmann::json &object);
    nlohmann::ordered_json toJson() const;

    bool operator==(const ChangeHistoryLine &) const = default;
};

} // namespace zemtal
