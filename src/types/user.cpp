#include "types/user.h"

#include "types/json_fields.h"

namespace zemtal {

User User::fromJson(const nlohmann::json &object) {
    User user;
    user.id = json_fields::requireString(object, "id");
    user.name = json_fields::requireString(object, "name");
    return user;
}

} // namespace zemtal
