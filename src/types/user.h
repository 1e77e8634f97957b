#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace zemtal {

// One customer as the validator service knows it.
struct User {
    QString id;
    QString name;

    // Throws unless "id" and "name" are both strings.
    static User fromJson(const nlohmann::json &object);
};

} // namespace zemtal
