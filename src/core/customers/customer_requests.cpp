#include "core/customers/customer_requests.h"

#include "core/support/bounded_file.h"
#include "core/support/console_report.h"
#include "core/support/json_fields.h"
#include "core/support/json_reader.h"
#include "core/validator/validator_client.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace zemtal {

namespace {

CustomerOutcome unanswered(const HttpResponse &response) {
    if (response.mayHaveArrived())
        return {CustomerOutcome::Result::NoAnswer, response.describe()};
    return {CustomerOutcome::Result::Failed, response.describe(), false};
}

} // namespace

QString capturedImagePath(const HttpResponse &response) {
    return json_fields::requireString(parseJson(response.body), "imagePath");
}

QString describeFailure(const HttpResponse &response) {
    const std::optional<QString> message = answerMessage(response);
    return message ? response.describe() + QStringLiteral(": ") + *message : response.describe();
}

QCoro::Task<CustomerOutcome> requestCustomerAddition(User user, QString picturePath) {
    QByteArray picture;
    try {
        picture = co_await readBoundedFileOffThread(picturePath, maxPictureBytes);
    } catch (const std::runtime_error &error) {
        co_return CustomerOutcome{CustomerOutcome::Result::Failed, QString::fromUtf8(error.what()),
                                  false};
    }
    const HttpResponse response = co_await ValidatorClient::createCustomer(
        QByteArray::fromStdString(user.toJson().dump()), std::move(picture));
    if (!response.answered())
        co_return unanswered(response);
    if (response.status < 400)
        co_return CustomerOutcome{CustomerOutcome::Result::Done, {}};
    const std::optional<QString> message = answerMessage(response);
    if (!message)
        co_return CustomerOutcome{CustomerOutcome::Result::Failed,
                                  describeFailure(response) +
                                      QStringLiteral(", without a message")};
    if (response.status == 400 && *message == QLatin1String("Customer already exists"))
        co_return CustomerOutcome{CustomerOutcome::Result::AlreadyExists, {}};
    co_return CustomerOutcome{CustomerOutcome::Result::Failed, *message};
}

QCoro::Task<CustomerOutcome> requestCustomerDeletion(QString id) {
    const HttpResponse response = co_await ValidatorClient::deleteCustomer(id);
    if (!response.answered())
        co_return unanswered(response);
    if (response.status >= 400)
        co_return CustomerOutcome{CustomerOutcome::Result::Failed, describeFailure(response), true,
                                  ValidatorAnswer::of(response)};
    co_return CustomerOutcome{CustomerOutcome::Result::Done, {}};
}

namespace {

// Whether the capture was given up; then it says so on the console.
bool givenUp(const QPointer<RequestCancel> &cancel, std::int64_t terminalId) {
    if (!cancel || !cancel->isCancelled())
        return false;
    qWarning().noquote() << QStringLiteral("Face capture on terminal %1 cancelled").arg(terminalId);
    return true;
}

// The capture, once a failure of it is on the console.
FaceCapture reported(FaceCapture capture) {
    if (!capture.failure.isEmpty())
        reportFailure(QStringLiteral("Error in remote face capture"), {capture.failure});
    return capture;
}

} // namespace

QCoro::Task<FaceCapture> requestFaceCapture(std::int64_t terminalId,
                                            std::chrono::milliseconds timeLimit,
                                            QPointer<RequestCancel> cancel) {
    FaceCapture capture;
    const HttpResponse response =
        co_await ValidatorClient::captureFace(terminalId, timeLimit, cancel.get());
    if (givenUp(cancel, terminalId)) {
        capture.cancelled = true;
        co_return capture;
    }
    if (!response.isSuccess()) {
        capture.failure = describeFailure(response);
        co_return reported(std::move(capture));
    }
    capture.decidesPath = true;
    try {
        capture.imagePath = capturedImagePath(response);
        capture.picture = co_await readBoundedFileOffThread(*capture.imagePath, maxPictureBytes);
    } catch (const std::exception &error) {
        capture.failure = QString::fromUtf8(error.what());
    }
    if (givenUp(cancel, terminalId)) {
        capture = FaceCapture{};
        capture.cancelled = true;
    }
    co_return reported(std::move(capture));
}

} // namespace zemtal
