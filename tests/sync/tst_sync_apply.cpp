// One register handed to one terminal: the exact request, and what counts as done.
#include "core/journal/sync_service.h"
#include "scripted_validator.h"
#include "test_main.h"
#include "validator_port.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace zemtal;
using test::ScriptedValidator;

Q_DECLARE_METATYPE(zemtal::test::ScriptedValidator::Answer)
Q_DECLARE_METATYPE(zemtal::ValidatorAnswer::Message)

using Message = ValidatorAnswer::Message;

namespace {
const Device terminal3{3, QStringLiteral("127.0.0.3"), QStringLiteral("Entrada")};

// A register as the journal holds it, its action as written there.
SyncRegister fromJournal(const QString &action, const QList<std::int64_t> &signedBy,
                         const QString &userId, const QString &userName) {
    return SyncRegister::fromJson({{"action", action.toStdString()},
                                   {"syncedDevices", signedBy},
                                   {"userId", userId.toStdString()},
                                   {"userName", userName.toStdString()}});
}
} // namespace

class TestSyncApply : public QObject {
    Q_OBJECT
private slots:
    void sendsExactlyOneRequestForTheRegister_data();
    void sendsExactlyOneRequestForTheRegister();
    void failsUnlessTheValidatorAnswers2xx_data();
    void failsUnlessTheValidatorAnswers2xx();
    void aNotFoundAnswerIsARefusalThatKeepsItsMessage_data();
    void aNotFoundAnswerIsARefusalThatKeepsItsMessage();
    void failsWhenNoValidatorListens();
    void deletionOfAnIdThatIsNoPathSegmentIsNeverSent_data();
    void deletionOfAnIdThatIsNoPathSegmentIsNeverSent();
};

void TestSyncApply::sendsExactlyOneRequestForTheRegister_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("add") << "Add"
                         << "1234"
                         << "cliente" << QByteArray("POST")
                         << QStringLiteral("/hikvision/devices/3/customer")
                         << QByteArray("application/json")
                         << QByteArray(R"({"id":"1234","name":"cliente"})");
    QTest::newRow("add escapes by the encoder")
        << "Add"
        << R"(a"b)"
        << "José \\ \"Pepe\"" << QByteArray("POST")
        << QStringLiteral("/hikvision/devices/3/customer") << QByteArray("application/json")
        << QByteArray(R"({"id":"a\"b","name":"José \\ \"Pepe\""})");
    QTest::newRow("delete") << "Delete"
                            << "1234"
                            << "cliente" << QByteArray("DELETE")
                            << QStringLiteral("/hikvision/devices/3/customer/1234") << QByteArray()
                            << QByteArray();
    QTest::newRow("delete id as one path segment")
        << "Delete"
        << "a/b c%é?#"
        << "x" << QByteArray("DELETE")
        << QStringLiteral("/hikvision/devices/3/customer/a%2Fb%20c%25%C3%A9%3F%23") << QByteArray()
        << QByteArray();
    QTest::newRow("lower-case add is a deletion")
        << "add"
        << "1234"
        << "cliente" << QByteArray("DELETE") << QStringLiteral("/hikvision/devices/3/customer/1234")
        << QByteArray() << QByteArray();
    QTest::newRow("unknown action is a deletion")
        << "Alta"
        << "7"
        << "y" << QByteArray("DELETE") << QStringLiteral("/hikvision/devices/3/customer/7")
        << QByteArray() << QByteArray();
}

void TestSyncApply::sendsExactlyOneRequestForTheRegister() {
    QFETCH(QString, action);
    QFETCH(QString, userId);
    QFETCH(QString, userName);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    ScriptedValidator validator;
    validator.answerOthers({});

    const SyncRegister syncRegister = fromJournal(action, {1}, userId, userName);
    const auto result = QCoro::waitFor(applySyncRegisterToDevice(terminal3, syncRegister));

    QVERIFY(result.applied);
    QCOMPARE(result.answer.status, 200);
    QCOMPARE(validator.requests().size(), 1);
    const auto &request = validator.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.contentType, contentType);
    QCOMPARE(request.body, body);
}

void TestSyncApply::failsUnlessTheValidatorAnswers2xx_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("report");

    QTest::newRow("add 201") << "Add" << 201 << true << QString();
    QTest::newRow("delete 204") << "Delete" << 204 << true << QString();
    QTest::newRow("add 404") << "Add" << 404 << false << "Error applying Add Sync Register: ";
    QTest::newRow("add 500") << "Add" << 500 << false << "Error applying Add Sync Register: ";
    QTest::newRow("delete 404") << "Delete" << 404 << false
                                << "Error applying Delete Sync Register: ";
    QTest::newRow("delete 500") << "Delete" << 500 << false
                                << "Error applying Delete Sync Register: ";
    QTest::newRow("redirect not followed")
        << "Add" << 307 << false << "Error applying Add Sync Register: ";
}

void TestSyncApply::failsUnlessTheValidatorAnswers2xx() {
    QFETCH(QString, action);
    QFETCH(int, status);
    QFETCH(bool, applied);
    QFETCH(QString, report);
    ScriptedValidator validator;
    ScriptedValidator::Answer answer;
    answer.status = status;
    if (status >= 300 && status < 400)
        answer.location = "/elsewhere"; // a redirect that leads on
    validator.answerOthers(answer);
    if (!report.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(report));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral(R"(^\{"action":.*"userId":"1234".* )"
                                                            R"(for device 3 \(127\.0\.0\.3\)$)")));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("HTTP status %1").arg(status)));
    }

    const SyncRegister syncRegister = fromJournal(action, {}, "1234", "cliente");
    const auto result = QCoro::waitFor(applySyncRegisterToDevice(terminal3, syncRegister));

    QCOMPARE(result.applied, applied);
    QCOMPARE(result.answer.status, status);
    QCOMPARE(validator.requests().size(), 1);
}

void TestSyncApply::aNotFoundAnswerIsARefusalThatKeepsItsMessage_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<ScriptedValidator::Answer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Message>("known");

    const auto json = [](const QByteArray &body) { return ScriptedValidator::json(body, 404); };
    // A validator may answer so from its own list without asking the terminal, which then
    // still holds the customer: only a 2xx answer proves the terminal took a change.
    QTest::newRow("deletion, customer not found")
        << "Delete" << json(R"({"message":"Customer not found"})") << "Customer not found"
        << Message::CustomerNotFound;
    QTest::newRow("addition, customer not found")
        << "Add" << json(R"({"message":"Customer not found"})") << "Customer not found"
        << Message::CustomerNotFound;
    QTest::newRow("customer not found, in other words and case")
        << "Delete" << json(R"({"message":"no such CUSTOMER 7"})") << "no such CUSTOMER 7"
        << Message::Other;
    QTest::newRow("terminal not found") << "Delete" << json(R"({"message":"Terminal not found"})")
                                        << "Terminal not found" << Message::TerminalNotFound;
    QTest::newRow("without a message") << "Delete" << json({}) << QString() << Message::None;
    QTest::newRow("message that is no string")
        << "Delete" << json(R"({"message":["Customer not found"]})") << QString() << Message::None;
    QTest::newRow("as plain text")
        << "Delete" << ScriptedValidator::Answer{404, "text/plain", "Customer not found"}
        << QString() << Message::None;
    QTest::newRow("customer not found, answered 400, other case")
        << "Delete" << ScriptedValidator::json(R"({"message":" customer NOT found "})", 400)
        << " customer NOT found " << Message::CustomerNotFound;
}

void TestSyncApply::aNotFoundAnswerIsARefusalThatKeepsItsMessage() {
    QFETCH(QString, action);
    QFETCH(ScriptedValidator::Answer, answer);
    QFETCH(QString, message);
    QFETCH(Message, known);
    ScriptedValidator validator;
    validator.answerOthers(answer);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error applying")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 3")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("HTTP status")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    const auto result =
        QCoro::waitFor(applySyncRegisterToDevice(terminal3, fromJournal(action, {}, "7", "Ana")));

    QVERIFY(!result.applied);
    QCOMPARE(result.answer.kind, ValidatorAnswer::Kind::Answered);
    QCOMPARE(result.answer.status, answer.status);
    QCOMPARE(result.answer.messageText, message);
    QCOMPARE(result.answer.message, known);
}

void TestSyncApply::failsWhenNoValidatorListens() {
    test::useOwnValidatorPort();
    QTest::ignoreMessage(QtWarningMsg, "Error applying Delete Sync Register: ");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 3")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));

    const SyncRegister syncRegister{SyncAction::Delete, {}, "1234", "cliente"};
    const auto result = QCoro::waitFor(applySyncRegisterToDevice(terminal3, syncRegister));

    QVERIFY(!result.applied);
    QCOMPARE(result.answer.kind, ValidatorAnswer::Kind::ConnectionRefused);
}

void TestSyncApply::deletionOfAnIdThatIsNoPathSegmentIsNeverSent_data() {
    QTest::addColumn<QString>("userId");
    // Dot segments are resolved before sending, however encoded: "." would go to
    // /hikvision/devices/3/customer/.
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("two dots") << QStringLiteral("..");
}

void TestSyncApply::deletionOfAnIdThatIsNoPathSegmentIsNeverSent() {
    QFETCH(QString, userId);
    ScriptedValidator validator;
    validator.answerOthers({});
    QTest::ignoreMessage(QtWarningMsg, "Error applying Delete Sync Register: ");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 3")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("path segment")));

    const SyncRegister syncRegister{SyncAction::Delete, {}, userId, "cliente"};
    const auto result = QCoro::waitFor(applySyncRegisterToDevice(terminal3, syncRegister));

    QVERIFY(!result.applied);
    QVERIFY(!result.deliverable);
    QVERIFY(validator.requests().isEmpty());
}

ZEMTAL_TEST_GUILESS_MAIN(TestSyncApply)
#include "tst_sync_apply.moc"
