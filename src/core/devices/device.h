#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace zemtal {

// One face-recognition terminal or door controller of the validator's configuration.
struct Device {
    std::int64_t id = 0;
    QString ip; // exactly as configured: never trimmed or checked
    QString name;

    // Throws on a missing, null or mistyped "id" (a whole number), "ip" or "name" (strings).
    static Device fromJson(const nlohmann::json &object);

    bool operator==(const Device &other) const = default;
};

} // namespace zemtal
