// The sync service's requests: one journal register handed to one terminal through the
// validator service.
#include "core/journal/sync_service.h"

#include "core/customers/customer_requests.h"
#include "core/journal/sync_register_line.h"
#include "core/support/console_report.h"
#include "core/validator/validator_client.h"

#include <nlohmann/json.hpp>

namespace zemtal {

namespace {

ReportLine describeRegister(const Device &device, const SyncRegister &syncRegister) {
    return describeSyncRegister(syncRegister)
        .append(QStringLiteral(" for device %1 (%2)").arg(device.id).arg(device.ip));
}

// Only a 2xx answer proves the terminal took the change. A deletion answered 404 "Customer not
// found" may come from a validator that looked the customer up in its own list and never asked
// the terminal, which then still holds them: it stays a refusal, which the staff may drop.
ApplyResult outcome(const HttpResponse &response, const QString &failureMessage,
                    const Device &device, const SyncRegister &syncRegister) {
    ValidatorAnswer answer = ValidatorAnswer::of(response);
    const bool applied = response.isSuccess();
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
        co_return outcome(response, failureMessage, device, syncRegister);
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
        co_return outcome(response, failureMessage, device, syncRegister);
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
