#include "types/json_fields.h"

#include <limits>

namespace zemtal::json_fields {

namespace {

const nlohmann::json &member(const nlohmann::json &object, const char *key) {
    if (!object.is_object())
        throw nlohmann::json::type_error::create(302, "record is not an object", &object);
    return object.at(key); // out_of_range when missing
}

} // namespace

QString requireString(const nlohmann::json &object, const char *key) {
    const auto &value = member(object, key);
    if (!value.is_string())
        throw nlohmann::json::type_error::create(
            302, std::string("\"") + key + "\" is not a string", &value);
    return QString::fromStdString(value.get_ref<const std::string &>());
}

std::int64_t requireInteger(const nlohmann::json &value) {
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() <=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    throw nlohmann::json::type_error::create(302, "not a whole number: " + value.dump(), &value);
}

std::int64_t requireInteger(const nlohmann::json &object, const char *key) {
    const auto &value = member(object, key);
    try {
        return requireInteger(value);
    } catch (const nlohmann::json::type_error &) {
        throw nlohmann::json::type_error::create(
            302, std::string("\"") + key + "\" is not a whole number", &value);
    }
}

} // namespace zemtal::json_fields
