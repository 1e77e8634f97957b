#pragma once

#include "core/journal/sync_register.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace zemtal {

// A customer change written down before its request went to the validator, kept until the
// customer list tells whether the validator made it: then it is journalled, or forgotten.
struct UnsettledChange {
    SyncAction action = SyncAction::Add;
    QString userId;
    QString userName;
    // UTC, when it was written down: stored and logged, and it tells two changes apart; never an
    // age, for the wall clock may jump (waits go by the monotonic clock).
    QDateTime writtenAt;

    // Strict: "action" ("Add" or "Delete"), "userId", "userName" strings, "writtenAt" an ISO
    // 8601 UTC time with milliseconds.
    static UnsettledChange fromJson(const nlohmann::json &object);
    nlohmann::ordered_json toJson() const;

    bool operator==(const UnsettledChange &) const = default;
};

} // namespace zemtal
