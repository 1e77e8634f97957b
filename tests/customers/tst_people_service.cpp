// Reading the customer list from the validator: what counts as a list, and what empties it.
#include "core/customers/people_service.h"
#include "scripted_validator.h"
#include "test_files.h"
#include "test_main.h"

#include <QCoroTask>
#include <QTest>

#include <memory>

using namespace zemtal;
using zemtal::test::ScriptedValidator;

class TestPeopleService : public QObject {
    Q_OBJECT
private slots:
    void getAllPeople_data();
    void getAllPeople();
    void theOneReadCarriesTheFailureUnreported_data() { getAllPeople_data(); }
    void theOneReadCarriesTheFailureUnreported();
};

void TestPeopleService::getAllPeople_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected"); // "id:name" of each record, in order
    QTest::addColumn<bool>("reported");

    const QByteArray two = R"([{"id":"1","name":"Ana"},{"id":"0042","name":"José Pérez"}])";
    QTest::newRow("validator stopped")
        << false << 200 << QByteArray() << QByteArray() << QStringList{} << true;
    QTest::newRow("two customers in answer order")
        << true << 200 << QByteArray("application/json") << two
        << QStringList{"1:Ana", "0042:José Pérez"} << false;
    QTest::newRow("empty array") << true << 200 << QByteArray("application/json")
                                 << QByteArray("[]") << QStringList{} << false;
    QTest::newRow("a number as the second id")
        << true << 200 << QByteArray("application/json")
        << QByteArray(R"([{"id":"1","name":"Ana"},{"id":2,"name":"Luis"}])") << QStringList{}
        << true;
    QTest::newRow("a null name") << true << 200 << QByteArray("application/json")
                                 << QByteArray(R"([{"id":"1","name":null}])") << QStringList{}
                                 << true;
    QTest::newRow("an element that is no object")
        << true << 200 << QByteArray("application/json") << QByteArray(R"(["1"])") << QStringList{}
        << true;
    QTest::newRow("extra members are left out")
        << true << 200 << QByteArray("application/json")
        << QByteArray(R"([{"plan":"gold","id":"1","name":"Ana","active":true}])")
        << QStringList{"1:Ana"} << false;
    QTest::newRow("members called id deeper down are other members")
        << true << 200 << QByteArray("application/json")
        << QByteArray(R"([{"card":{"id":"9","name":"Eva"},"id":"1","name":"Ana"}])")
        << QStringList{"1:Ana"} << false;
    QTest::newRow("a repeated member: the last one counts")
        << true << 200 << QByteArray("application/json")
        << QByteArray(R"([{"id":2,"id":"1","name":"Ana"}])") << QStringList{"1:Ana"} << false;
    QTest::newRow("a repeated member whose last value is no string")
        << true << 200 << QByteArray("application/json")
        << QByteArray(R"([{"id":"1","name":"Ana","id":[]}])") << QStringList{} << true;
    QTest::newRow("an element that is an array")
        << true << 200 << QByteArray("application/json")
        << QByteArray(R"([{"id":"1","name":"Ana"},["2","Luis"]])") << QStringList{} << true;
    QTest::newRow("duplicates are kept")
        << true << 200 << QByteArray("application/json")
        << QByteArray(R"([{"id":"1","name":"Ana"},{"id":"1","name":"Ana"}])")
        << QStringList{"1:Ana", "1:Ana"} << false;
    QTest::newRow("text/json with a charset")
        << true << 200 << QByteArray("text/json; charset=utf-8") << two
        << QStringList{"1:Ana", "0042:José Pérez"} << false;
    QTest::newRow("a +json type") << true << 200 << QByteArray("application/vnd.zemtal+json") << two
                                  << QStringList{"1:Ana", "0042:José Pérez"} << false;
    QTest::newRow("an array served as text/plain")
        << true << 200 << QByteArray("text/plain") << two << QStringList{} << true;
    QTest::newRow("an object instead of an array")
        << true << 200 << QByteArray("application/json") << QByteArray(R"({"id":"1"})")
        << QStringList{} << true;
    QTest::newRow("malformed JSON") << true << 200 << QByteArray("application/json")
                                    << QByteArray("[{") << QStringList{} << true;
    QTest::newRow("nesting of 17 levels")
        << true << 200 << QByteArray("application/json")
        << QByteArray(R"([{"id":"1","name":"Ana","x":)" + test::nestedArrays(15) + "}]")
        << QStringList{} << true;
    QTest::newRow("a name nested 50,000 levels deep")
        << true << 200 << QByteArray("application/json")
        << QByteArray(R"([{"id":"1","name":)" + test::nestedArrays(50'000) + "}]") << QStringList{}
        << true;
    QTest::newRow("status 500 with a list")
        << true << 500 << QByteArray("application/json") << two << QStringList{} << true;
}

void TestPeopleService::getAllPeople() {
    QFETCH(bool, running);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QFETCH(bool, reported);

    std::unique_ptr<ScriptedValidator> validator;
    if (running) {
        validator = std::make_unique<ScriptedValidator>();
        validator->answer("GET /hikvision/customer", {status, contentType, body});
    }
    if (reported) {
        QTest::ignoreMessage(QtWarningMsg, "Error getting all people");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".+"));
    } else {
        QTest::failOnWarning(QRegularExpression(".*"));
    }

    const QList<User> people = QCoro::waitFor(zemtal::getAllPeople());

    QStringList records;
    for (const User &user : people)
        records.append(user.id + ':' + user.name);
    QCOMPARE(records, expected);
    if (running)
        QCOMPARE(validator->requests("GET").size(), 1);
}

// What getAllPeople reports and empties, the read it adapts gives back as a failure with its
// reason, and leaves the console to its caller.
void TestPeopleService::theOneReadCarriesTheFailureUnreported() {
    QFETCH(bool, running);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QFETCH(bool, reported);

    std::unique_ptr<ScriptedValidator> validator;
    if (running) {
        validator = std::make_unique<ScriptedValidator>();
        validator->answer("GET /hikvision/customer", {status, contentType, body});
    }
    QTest::failOnWarning(QRegularExpression(".*"));

    const CustomerListRead people = QCoro::waitFor(fetchAllCustomers());

    QCOMPARE(!people, reported);
    if (!people) {
        QVERIFY(!people.error().isEmpty());
        return;
    }
    QStringList records;
    for (const User &user : *people)
        records.append(user.id + ':' + user.name);
    QCOMPARE(records, expected);
}

ZEMTAL_TEST_GUILESS_MAIN(TestPeopleService)
#include "tst_people_service.moc"
