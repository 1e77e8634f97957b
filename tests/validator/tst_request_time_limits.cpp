// Every request to the validator ends within its time limit, even when the validator accepts
// the connection and never answers: the request takes its failure path, with the limit named.

#include "running_validator_mark.h"
#include "scripted_validator.h"
#include "test_main.h"
#include "url_catcher.h"

#include "core/customers/customer_requests.h"
#include "core/customers/people_service.h"
#include "core/journal/sync_service.h"
#include "core/validator/http.h"
#include "core/validator/validator_client.h"
#include "gui/shell/url.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTest>

#include <functional>
#include <optional>

using namespace zemtal;
using namespace zemtal::test;
using namespace std::chrono_literals;

namespace {

// How each request shows that it gave up: its response, or its console line.
using Request = std::function<QCoro::Task<HttpResponse>()>;

HttpResponse gaveUp(bool gaveUp) {
    HttpResponse response;
    response.timedOut = gaveUp;
    return response;
}

QCoro::Task<HttpResponse> reported(QCoro::Task<> task) {
    co_await std::move(task);
    co_return gaveUp(true); // the console line shows it
}

ScriptedValidator::Answer silence() {
    ScriptedValidator::Answer answer;
    answer.never = true;
    return answer;
}

} // namespace

class TestRequestTimeLimits : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestsGiveUpWhenNoAnswerComes_data();
    void requestsGiveUpWhenNoAnswerComes();
    void aStatusWithoutItsBodyIsNoAnswer();

private:
    std::optional<RunningValidatorMark> _running;
};

void TestRequestTimeLimits::init() {
    requestTimeLimits() = {.lookup = 150ms, .exchange = 250ms};
    _running.emplace();
}

void TestRequestTimeLimits::cleanup() {
    requestTimeLimits() = {};
    _running.reset();
}

void TestRequestTimeLimits::requestsGiveUpWhenNoAnswerComes_data() {
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("console"); // the failure line, when the request reports it

    QTest::newRow("customer list") << Request([]() -> QCoro::Task<HttpResponse> {
        const auto people = co_await getAllPeople();
        co_return gaveUp(people.isEmpty());
    }) << QStringLiteral("Error getting all people");
    QTest::newRow("customer deletion")
        << Request([] { return ValidatorClient::deleteCustomer(QStringLiteral("7")); })
        << QString();
    QTest::newRow("customer creation") << Request([] {
        return ValidatorClient::createCustomer(R"({"id":"7","name":"Ana"})", "jpg");
    }) << QString();
    QTest::newRow("face capture") << Request([] { return ValidatorClient::captureFace(7, 200ms); })
                                  << QString();
    QTest::newRow("change handed to a terminal") << Request([]() -> QCoro::Task<HttpResponse> {
        const ApplyResult result = co_await applySyncRegisterToDevice(
            Device{7, QStringLiteral("127.0.0.1"), QStringLiteral("T")},
            SyncRegister{SyncAction::Add, {}, QStringLiteral("7"), QStringLiteral("Ana")});
        co_return gaveUp(!result.applied && result.deliverable);
    }) << QStringLiteral("Error applying Add Sync Register: ");
    QTest::newRow("gym address for a web view")
        << Request([] { return reported(launchAdminURL(nullptr)); })
        << QStringLiteral("Error getting the validator configuration");
}

void TestRequestTimeLimits::requestsGiveUpWhenNoAnswerComes() {
    QFETCH(Request, request);
    QFETCH(QString, console);
    ScriptedValidator validator;
    validator.answerOthers(silence());
    UrlCatcher opened(QStringLiteral("https"));
    if (!console.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(console));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no answer within 0\\.[0-9]+ s"));
    }

    const HttpResponse response = QCoro::waitFor(request());

    QVERIFY(response.timedOut);
    QVERIFY(!response.answered());
    QVERIFY(!validator.requests().isEmpty()); // it was sent, and got no answer
    QVERIFY(opened.urls.isEmpty());
}

void TestRequestTimeLimits::aStatusWithoutItsBodyIsNoAnswer() {
    ScriptedValidator validator;
    validator.answerOthers(silence());
    QNetworkAccessManager network;

    const HttpResponse response = QCoro::waitFor(awaitResponse(
        network.get(QNetworkRequest(validatorUrl(QStringLiteral("/config")))), 150ms));

    QVERIFY(response.timedOut);
    QCOMPARE(response.status, 0);
    QCOMPARE(response.describe(), QStringLiteral("no answer within 0.15 s"));
}

ZEMTAL_TEST_MAIN(TestRequestTimeLimits)
#include "tst_request_time_limits.moc"
