// The sync service's requests: one journal register handed to one terminal through the
// validator service.
#include "core/journal/sync_service.h"

#include "core/customers/customer_requests.h"
#include "core/support/console_report.h"
#include "core/validator/validator_client.h"

#include <nlohmann/json.hpp>

namespace zemtal {

namespace {

ReportLine describeRegister(const Device &device, const SyncRegister &syncRegister) {
    return describeSyncRegister(syncRegister)
        .append(QStringLiteral(" for device %1 (%2)").arg(device.id).arg(device.ip));
}

// A deletion answered 404 says one of two things. The terminal holds no such customer (the
// validator's "Customer not found"): what the deletion wanted, so the terminal has taken it.
// Or the validator knows no such terminal ("Terminal not found"): nothing was done, a refusal.
// Only the answer's "message" tells them apart: it must name the customer and neither a
// terminal nor a device (case aside). A 404 without a message (another program at the address,
// a path it doesn't serve) proves nothing, and is a refusal too.
bool customerNotOnTerminal(const ValidatorAnswer &answer) {
    if (answer.status != 404 || answer.message == ValidatorAnswer::Message::None)
        return false;
    const auto names = [&answer](QLatin1String word) {
        return answer.messageText.contains(word, Qt::CaseInsensitive);
    };
    return names(QLatin1String("customer")) && !names(QLatin1String("terminal")) &&
           !names(QLatin1String("device"));
}

enum class Request { Addition, Deletion };

ApplyResult outcome(const HttpResponse &response, Request request, const QString &failureMessage,
                    const Device &device, const SyncRegister &syncRegister) {
    ValidatorAnswer answer = ValidatorAnswer::of(response);
    const bool applied =
        response.isSuccess() || (request == Request::Deletion && customerNotOnTerminal(answer));
    if (!applied)
        reportFailure(failureMessage,
                      {describeRegister(device, syncRegister), response.describe()});
    return {.applied = applied, .answer = std::move(answer)};
}

QCoro::Task<ApplyResult> _applyAddSyncRegisterToDevice(Device device, SyncRegister syncRegister) {
    const QString failureMessage = QStringLiteral("Error applying Add Sync Register: ");
    try {
        const User user{syncRegister.userId, syncRegister.userName};
        const HttpResponse response = co_await ValidatorClient::addToTerminal(
            device.id, QByteArray::fromStdString(user.toJson().dump()));
        co_return outcome(response, Request::Addition, failureMessage, device, syncRegister);
    } catch (...) {
        reportFailure(failureMessage,
                      {describeRegister(device, syncRegister), currentExceptionText()});
        co_return ApplyResult{};
    }
}

QCoro::Task<ApplyResult> _applyDeleteSyncRegisterToDevice(Device device,
                                                          SyncRegister syncRegister) {
    const QString failureMessage = QStringLiteral("Error applying Delete Sync Register: ");
    try {
        const HttpResponse response =
            co_await ValidatorClient::deleteFromTerminal(device.id, syncRegister.userId);
        if (response.neverSent()) { // the id can't stand in the path
            reportFailure(failureMessage,
                          {describeRegister(device, syncRegister), response.errorText});
            co_return ApplyResult{.deliverable = false};
        }
        co_return outcome(response, Request::Deletion, failureMessage, device, syncRegister);
    } catch (...) {
        reportFailure(failureMessage,
                      {describeRegister(device, syncRegister), currentExceptionText()});
        co_return ApplyResult{};
    }
}

} // namespace

QCoro::Task<ApplyResult> applySyncRegisterToDevice(Device device, SyncRegister syncRegister) {
    try {
        if (syncRegister.action == SyncAction::Add)
            co_return co_await _applyAddSyncRegisterToDevice(device, syncRegister);
        co_return co_await _applyDeleteSyncRegisterToDevice(device, syncRegister);
    } catch (...) {
        reportFailure(QStringLiteral("Error applying Sync Register: "),
                      {describeRegister(device, syncRegister), currentExceptionText()});
        co_return ApplyResult{};
    }
}

} // namespace zemtal
