#pragma once

#include <QString>

#include <optional>

namespace zemtal {

// The id a typed text names: white space at both ends and the leading zeros dropped ("007" is
// 7). Nothing when what is left is empty or no whole decimal number.
std::optional<QString> typedCustomerId(const QString &typed);

} // namespace zemtal
