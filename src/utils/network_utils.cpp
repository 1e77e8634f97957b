#include "utils/network_utils.h"

#include "platform/platform.h"

#include <array>

namespace zemtal {

namespace {

bool readsAsOption(const QString &address) {
    return address.startsWith(QLatin1Char('-')) || address.startsWith(QLatin1Char('/'));
}

// Any of these in the lower-cased output means at least one request was answered
// (Windows in Spanish or English, and Linux).
bool showsReply(const QString &lowerCaseOutput) {
    static const std::array marks{QStringLiteral("ttl="), QStringLiteral("respuesta"),
                                  QStringLiteral("bytes=")};
    for (const QString &mark : marks)
        if (lowerCaseOutput.contains(mark))
            return true;
    return false;
}

} // namespace

QCoro::Task<bool> isDeviceOnline(QString address) {
    if (readsAsOption(address))
        co_return false;
    const auto result = co_await platform::runProgram(
        platform::pingProgram(), platform::pingArguments(address), pingTimeLimit);
    if (!result.started)
        throw PingError("Cannot start " + platform::pingProgram().toStdString());
    // Only standard output: ping's complaints on standard error may echo the address.
    co_return showsReply(platform::decodeSystemOutput(result.standardOutput).toLower());
}

} // namespace zemtal
