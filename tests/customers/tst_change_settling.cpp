// A customer change is written down before it is sent and settled by the customer list, so the
// terminals get every change the validator made, however late, whatever failed on the way: the
// panel killed, the answer lost, the list unreadable, the journal unwritable, two changes to one
// customer. And a change that turns out not made is told, naming the customer.
#include "record_lists.h"
#include "running_validator_mark.h"
#include "scripted_validator.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_sim.h"

#include "core/customers/customer_changes.h"
#include "core/customers/unsettled_change.h"
#include "core/customers/unsettled_changes.h"
#include "core/validator/http.h"
#include "core/validator/validator_ends.h"
#include "core/validator/validator_life.h"
#include "gui/customers/customer_change.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/late_change_toasts.h"
#include "gui/customers/users_screen.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

using namespace zemtal;
using namespace std::chrono_literals;
using Result = CustomerChange::Result;

Q_DECLARE_METATYPE(zemtal::test::ScriptedValidator::Answer)

namespace {

const QString unsettledFile = QStringLiteral("hikvision/unsettled.json");

QByteArray unsettledText(const QList<UnsettledChange> &changes) {
    auto array = nlohmann::ordered_json::array();
    for (const UnsettledChange &change : changes)
        array.push_back(change.toJson());
    return QByteArray::fromStdString(array.dump());
}

// The file's changes, as "<action>:<id>" each.
QStringList unsettled(const test::TestHome &home) {
    if (!QFile::exists(home.workDirectory() + QLatin1Char('/') + unsettledFile))
        return {};
    QStringList changes;
    for (const auto &entry : nlohmann::json::parse(home.readWorkFile(unsettledFile).toStdString()))
        changes.append(QString::fromStdString(entry["action"].get<std::string>()) + ':' +
                       QString::fromStdString(entry["userId"].get<std::string>()));
    return changes;
}

QDateTime hoursAgo(int hours) {
    return QDateTime::currentDateTimeUtc().addSecs(-3600LL * hours);
}

// "<action>:<id>" as a change of "Cliente Uno" written down `hoursOld` ago (a few ms apart each).
QList<UnsettledChange> writtenDown(const QStringList &changes, int hoursOld) {
    QList<UnsettledChange> written;
    for (const QString &change : changes) {
        const QStringList parts = change.split(':');
        written.append({parts[0] == QLatin1String("Add") ? SyncAction::Add : SyncAction::Delete,
                        parts[1], QStringLiteral("Cliente Uno"),
                        hoursAgo(hoursOld).addMSecs(written.size())});
    }
    return written;
}

const QString notEliminated = QStringLiteral(
    "El validador no llegó a eliminar al cliente #%1 (%2); sigue en los dispositivos. "
    "Elimínelo de nuevo.");
const QString notAdded =
    QStringLiteral("El validador no llegó a agregar al cliente #%1 (%2). Agréguelo de nuevo.");

// The photo of a generated customer, as a captured face.
QString facePicture(const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("captures/face.jpg"),
                       home.readWorkFile(QStringLiteral("hikvision/images/100001.jpg")));
    return home.workDirectory() + QStringLiteral("/captures/face.jpg");
}

int countRequests(const test::SimulatedValidator &validator, const QString &method) {
    int count = 0;
    for (const auto &request : validator.requests())
        count += request.method == method ? 1 : 0;
    return count;
}

// A folder where a file's staged copy must go makes every store of that file fail.
void blockStores(const test::TestHome &home, const QString &relativePath) {
    QVERIFY(QDir().mkpath(home.workDirectory() + QLatin1Char('/') + relativePath +
                          QStringLiteral(".new")));
}

void unblockStores(const test::TestHome &home, const QString &relativePath) {
    QVERIFY(QDir(home.workDirectory() + QLatin1Char('/') + relativePath + QStringLiteral(".new"))
                .removeRecursively());
}

} // namespace

class TestChangeSettling : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void changesLeftByAKilledPanelAreSettledByTheList_data();
    void changesLeftByAKilledPanelAreSettledByTheList();
    void aDeletionWithoutAnAnswerWaitsForTheListHoweverLong_data();
    void aDeletionWithoutAnAnswerWaitsForTheListHoweverLong();
    void aChangeNotMadeIsToldAtOnce_data();
    void aChangeNotMadeIsToldAtOnce();
    void aFailedChangeWritesItsOwnConsoleLines_data();
    void aFailedChangeWritesItsOwnConsoleLines();
    void aSecondChangeToOneCustomerWaitsForTheFirst_data();
    void aSecondChangeToOneCustomerWaitsForTheFirst();
    void aLaterChangeGoesOnceTheEarlierIsPastItsLimitsAndSettlesIt();
    void addingAHeldCustomerSendsNothing();
    void aChangeThatCannotBeWrittenDownSendsNothing();
    void aChangeTheJournalCannotTakeIsJournalledLater();
    void aDamagedFileOfUnsettledChangesIsKeptAside();

private:
    std::unique_ptr<test::TestHome> _home;
    std::unique_ptr<test::ToastRecorder> _toasts;
    RequestTimeLimits _limits;
};

void TestChangeSettling::init() {
    _home = std::make_unique<test::TestHome>();
    _toasts = std::make_unique<test::ToastRecorder>();
    _limits = requestTimeLimits();
    settlingTimes().turnPoll = 100ms;
    announceChangesFoundNotMade(); // as the window does
}

void TestChangeSettling::cleanup() {
    requestTimeLimits() = _limits;
    _toasts.reset();
    _home.reset();
}

void TestChangeSettling::changesLeftByAKilledPanelAreSettledByTheList_data() {
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<bool>("validatorStoppedSince");
    QTest::addColumn<QStringList>("journalBefore");
    QTest::addColumn<QStringList>("journalAfter");
    QTest::addColumn<QStringList>("unsettledAfter");
    QTest::addColumn<QStringList>("told");

    const QStringList none;
    const bool stopped = true;
    // The stand-in holds 100001, "Cliente Uno"; 555 is unknown to it. Every change was written
    // down an hour ago, long past any time limit.
    QTest::newRow("addition made") << QStringList{"Add:100001"} << !stopped << none
                                   << QStringList{"Add:100001:Cliente Uno"} << none << none;
    QTest::newRow("deletion made") << QStringList{"Delete:555"} << !stopped << none
                                   << QStringList{"Delete:555:Cliente Uno"} << none << none;
    QTest::newRow("made and journalled just before the panel died")
        << QStringList{"Add:100001"} << !stopped << QStringList{"Add:100001:Cliente Uno"}
        << QStringList{"Add:100001:Cliente Uno"} << none << none;
    // A busy validator may still carry them out: time alone proves nothing.
    QTest::newRow("addition not made, an hour on")
        << QStringList{"Add:555"} << !stopped << none << none << QStringList{"Add:555"} << none;
    QTest::newRow("deletion not made, an hour on")
        << QStringList{"Delete:100001"} << !stopped << none << none << QStringList{"Delete:100001"}
        << none;
    // Every validator process has ended since: nothing can carry them out any more.
    QTest::newRow("addition not made, the validator stopped since")
        << QStringList{"Add:555"} << stopped << none << none << none
        << QStringList{notAdded.arg("555", "Cliente Uno")};
    QTest::newRow("deletion not made, the validator stopped since")
        << QStringList{"Delete:100001"} << stopped << none << none << none
        << QStringList{notEliminated.arg("100001", "Cliente Uno")};
    QTest::newRow("deletion made, the validator stopped since")
        << QStringList{"Delete:555"} << stopped << none << QStringList{"Delete:555:Cliente Uno"}
        << none << none;
    // The customer is as the later change left them: the earlier one is dropped.
    QTest::newRow("a later addition made supersedes an earlier deletion")
        << QStringList{"Delete:100001", "Add:100001"} << !stopped << none
        << QStringList{"Add:100001:Cliente Uno"} << none << none;
    QTest::newRow("an earlier addition made, a later deletion not yet")
        << QStringList{"Add:100001", "Delete:100001"} << !stopped << none
        << QStringList{"Add:100001:Cliente Uno"} << QStringList{"Delete:100001"} << none;
}

void TestChangeSettling::changesLeftByAKilledPanelAreSettledByTheList() {
    QFETCH(QStringList, written);
    QFETCH(bool, validatorStoppedSince);
    QFETCH(QStringList, journalBefore);
    QFETCH(QStringList, journalAfter);
    QFETCH(QStringList, unsettledAfter);
    QFETCH(QStringList, told);

    test::ScriptedValidator validator;
    validator.answer("GET /hikvision/customer",
                     test::ScriptedValidator::json(R"([{"id":"100001","name":"Cliente Uno"}])"));
    if (!journalBefore.isEmpty())
        _home->writeWorkFile(
            QStringLiteral("hikvision/sync.json"),
            R"([{"action":"Add","syncedDevices":[],"userId":"100001","userName":"Cliente Uno"}])");
    _home->writeWorkFile(unsettledFile, unsettledText(writtenDown(written, 1)));
    QSignalSpy notMade(&UnsettledChanges::instance(), &UnsettledChanges::changeNotMade);

    QCoro::waitFor(UnsettledChanges::instance().settle());
    if (validatorStoppedSince) {
        noteValidatorsEnded();
        QCoro::waitFor(UnsettledChanges::instance().settle());
    }

    QCOMPARE(test::journal(), journalAfter);
    QCOMPARE(unsettled(*_home), unsettledAfter);
    QCOMPARE(UnsettledChanges::instance().count(), unsettledAfter.size());
    QCOMPARE(_toasts->messages(), told);
    QCOMPARE(notMade.size(), told.size());
    QVERIFY(validator.requests("POST").isEmpty() && validator.requests("DELETE").isEmpty());
}

void TestChangeSettling::aDeletionWithoutAnAnswerWaitsForTheListHoweverLong_data() {
    QTest::addColumn<test::ScriptedValidator::Answer>("listOnItsRoad");
    QTest::addColumn<QByteArray>("listLater");
    QTest::addColumn<bool>("validatorStoppedSince");
    QTest::addColumn<QStringList>("journalAfter");
    QTest::addColumn<QStringList>("told");

    const auto unreadable = test::ScriptedValidator::json("{}", 503);
    const auto stillListed = test::ScriptedValidator::json(R"([{"id":"7","name":"Ana"}])");
    const QByteArray gone = "[]";
    const QByteArray listed = R"([{"id":"7","name":"Ana"}])";
    const QStringList journalled{"Delete:7:Ana"};
    const QStringList none;
    QTest::newRow("the list unreadable, then showing it made")
        << unreadable << gone << false << journalled << none;
    // The validator was held up by a switched-off terminal.
    QTest::newRow("carried out long after its time limits")
        << stillListed << gone << false << journalled << none;
    QTest::newRow("carried out before the validator stopped")
        << stillListed << gone << true << journalled << none;
    QTest::newRow("not carried out, and the validator stopped since")
        << stillListed << listed << true << none << QStringList{notEliminated.arg("7", "Ana")};
}

// The staff read that it awaits confirmation; it stays written down until the list tells.
void TestChangeSettling::aDeletionWithoutAnAnswerWaitsForTheListHoweverLong() {
    QFETCH(test::ScriptedValidator::Answer, listOnItsRoad);
    QFETCH(QByteArray, listLater);
    QFETCH(bool, validatorStoppedSince);
    QFETCH(QStringList, journalAfter);
    QFETCH(QStringList, told);

    test::ScriptedValidator validator;
    test::ScriptedValidator::Answer never;
    never.never = true;
    validator.answer("DELETE /hikvision/customer/7", never);
    validator.answer("GET /hikvision/customer", listOnItsRoad);
    requestTimeLimits().exchange = 300ms;
    const test::RunningValidatorMark running;
    UsersScreen page;
    QCoro::waitFor(page.deleteUser({QStringLiteral("7"), QStringLiteral("Ana")}));
    QCOMPARE(_toasts->entries(),
             QList{test::error(QStringLiteral("No se pudo confirmar el cambio todavía; se "
                                              "comprobará de nuevo automáticamente"))});
    _toasts->clear();
    QCOMPARE(unsettled(*_home), QStringList{"Delete:7"});

    // The list still shows the customer: nothing is decided, however long it has been.
    validator.answer("GET /hikvision/customer",
                     test::ScriptedValidator::json(R"([{"id":"7","name":"Ana"}])"));
    QCoro::waitFor(UnsettledChanges::instance().settle());
    QCOMPARE(unsettled(*_home), QStringList{"Delete:7"});
    QCOMPARE(UnsettledChanges::instance().count(), 1);

    if (validatorStoppedSince)
        noteValidatorsEnded();
    validator.answer("GET /hikvision/customer", test::ScriptedValidator::json(listLater));
    QCoro::waitFor(UnsettledChanges::instance().settle());
    QCOMPARE(test::journal(), journalAfter);
    QVERIFY(unsettled(*_home).isEmpty());
    QCOMPARE(UnsettledChanges::instance().count(), 0);
    QCOMPARE(_toasts->messages(), told);
}

void TestChangeSettling::aChangeNotMadeIsToldAtOnce_data() {
    QTest::addColumn<bool>("validatorRunning");
    QTest::addColumn<QString>("id");
    QTest::addColumn<test::ScriptedValidator::Answer>("deletionAnswer");
    QTest::addColumn<QByteArray>("listAfter");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("deletionsSent");
    QTest::addColumn<bool>("notMade");

    const auto done = test::ScriptedValidator::json("{}");
    const auto refused = test::ScriptedValidator::json(R"({"message":"busy"})", 500);
    const QByteArray listed = R"([{"id":"0042","name":"Ana"}])";
    const QString notDeleted = QStringLiteral("No se pudo eliminar el cliente");
    QTest::newRow("a deletion while the validator is known stopped")
        << false << "0042" << done << listed
        << "El validador está detenido; no se eliminó al cliente #0042" << 0 << true;
    QTest::newRow("a deletion while one started by other means answers")
        << false << "0042" << done << QByteArray("[]") << "Cliente eliminado" << 1 << false;
    QTest::newRow("a deletion refused, the customer still listed")
        << true << "0042" << refused << listed
        << notDeleted + QStringLiteral(": el validador tuvo un error (estado 500) y dijo: «busy»")
        << 1 << true;
    QTest::newRow("a deletion that never reached the validator")
        << true << ".." << done << listed << notDeleted << 0 << true;
    // A copy sent again after its connection broke, refused once the first was carried out.
    QTest::newRow("a deletion refused, the customer gone")
        << true << "0042" << refused << QByteArray("[]") << "Cliente eliminado" << 1 << false;
}

void TestChangeSettling::aChangeNotMadeIsToldAtOnce() {
    QFETCH(bool, validatorRunning);
    QFETCH(QString, id);
    QFETCH(test::ScriptedValidator::Answer, deletionAnswer);
    QFETCH(QByteArray, listAfter);
    QFETCH(QString, toast);
    QFETCH(int, deletionsSent);
    QFETCH(bool, notMade);

    test::ScriptedValidator validator;
    validator.answer("DELETE /hikvision/customer/" + id.toUtf8(), deletionAnswer);
    validator.answer("GET /hikvision/customer", test::ScriptedValidator::json(listAfter));
    if (!validatorRunning && !notMade) // not as stopped as the panel thought
        validator.answer("GET /config", test::ScriptedValidator::json("{}"));
    std::optional<test::RunningValidatorMark> running;
    if (validatorRunning)
        running.emplace();
    QSignalSpy told(&UnsettledChanges::instance(), &UnsettledChanges::changeNotMade);

    QCoro::waitFor(UsersScreen().deleteUser({id, QStringLiteral("Ana")}));

    QCOMPARE(_toasts->messages(), QStringList{toast});
    QCOMPARE(validator.requests("DELETE").size(), deletionsSent);
    QCOMPARE(told.size(), notMade ? 1 : 0);
    if (notMade)
        QCOMPARE(told.first().first().value<UnsettledChange>().userId, id);
    QVERIFY(unsettled(*_home).isEmpty());
    QCOMPARE(test::journal(), notMade ? QStringList{} : QStringList{"Delete:0042:Ana"});
    ValidatorLife::instance().enter(ValidatorState::Stopped);
}

void TestChangeSettling::aSecondChangeToOneCustomerWaitsForTheFirst_data() {
    QTest::addColumn<bool>("deleteFirst");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QStringList>("heldAtTheEnd");
    QTest::newRow("late addition, then deletion")
        << false << QStringList{"Add:777:Ana", "Delete:777:Ana"} << QStringList{};
    QTest::newRow("late deletion, then addition with a new face")
        << true << QStringList{"Delete:777:Ana", "Add:777:Ana"} << QStringList{"777"};
}

// Journalled in the order of their answers, a late addition and a quick deletion left the
// customer on every terminal.
void TestChangeSettling::aSecondChangeToOneCustomerWaitsForTheFirst() {
    QFETCH(bool, deleteFirst);
    QFETCH(QStringList, journal);
    QFETCH(QStringList, heldAtTheEnd);
    const test::RunningValidatorMark running;

    {
        test::SimulatedValidator seeding({"--generate-customers", "1"});
        QVERIFY2(seeding.isReady(), qPrintable(seeding.output()));
    }
    const QString face = facePicture(*_home);
    test::SimulatedValidator validator({"--late-changes-ms", "1000"});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    const User ana{QStringLiteral("777"), QStringLiteral("Ana")};
    if (deleteFirst)
        QCOMPARE(QCoro::waitFor(createCustomer(ana, face)).result, Result::Done);

    QSignalSpy waiting(&UnsettledChanges::instance(), &UnsettledChanges::waitingChanged);
    auto first = deleteFirst ? deleteCustomer(ana) : createCustomer(ana, face);
    auto second = deleteFirst ? createCustomer(ana, face) : deleteCustomer(ana);
    QTRY_COMPARE(UnsettledChanges::instance().waitingCustomers(), QStringList{"777"});
    QCOMPARE(QCoro::waitFor(std::move(first)).result, Result::Done);
    QCOMPARE(QCoro::waitFor(std::move(second)).result, Result::Done);

    QVERIFY(UnsettledChanges::instance().waitingCustomers().isEmpty());
    QVERIFY(waiting.size() >= 2);
    QCOMPARE(test::journal().mid(deleteFirst ? 1 : 0), journal);
    QStringList held = test::idsOf(validator.customers());
    held.removeAll(QStringLiteral("100001"));
    QCOMPARE(held, heldAtTheEnd);
    QVERIFY(unsettled(*_home).isEmpty());
}

// A deletion whose answer never came, the customer still listed: the staff delete again. The
// second neither waits for good nor goes at once; once it is made, the first is settled by it.
void TestChangeSettling::aLaterChangeGoesOnceTheEarlierIsPastItsLimitsAndSettlesIt() {
    test::ScriptedValidator validator;
    test::ScriptedValidator::Answer never;
    never.never = true;
    validator.answerInTurn("DELETE /hikvision/customer/7",
                           {never, test::ScriptedValidator::json("{}")});
    validator.answer("GET /hikvision/customer",
                     test::ScriptedValidator::json(R"([{"id":"7","name":"Ana"}])"));
    requestTimeLimits().exchange = 300ms;
    const test::RunningValidatorMark running;
    const User ana{QStringLiteral("7"), QStringLiteral("Ana")};
    QCOMPARE(QCoro::waitFor(deleteCustomer(ana)).result, Result::AwaitingConfirmation);

    auto second = deleteCustomer(ana);
    QTRY_COMPARE(UnsettledChanges::instance().waitingCustomers(), QStringList{"7"});
    QCOMPARE(validator.requests("DELETE").size(), 1);
    QCOMPARE(QCoro::waitFor(std::move(second)).result, Result::Done);

    QCOMPARE(validator.requests("DELETE").size(), 2);
    QCOMPARE(test::journal(), QStringList{"Delete:7:Ana"});
    QVERIFY(unsettled(*_home).isEmpty());
    QCOMPARE(UnsettledChanges::instance().count(), 0);
}

// Same id, same name, a new face: the natural way to replace a photo, which the validator
// refuses. Nothing may be sent, nor journalled.
void TestChangeSettling::aFailedChangeWritesItsOwnConsoleLines_data() {
    QTest::addColumn<bool>("adding");
    QTest::addColumn<test::ScriptedValidator::Answer>("listAnswer");
    QTest::addColumn<test::ScriptedValidator::Answer>("changeAnswer");
    QTest::addColumn<int>("result");        // a CustomerChange::Result
    QTest::addColumn<QStringList>("lines"); // patterns, in their order

    const auto json = [](const QByteArray &body, int status = 200) {
        return test::ScriptedValidator::json(body, status);
    };
    QTest::newRow("an addition whose list can't be read")
        << true << json(R"({"message":"down"})", 500) << json("{}", 201)
        << int(Result::ListUnreadable)
        << QStringList{"^Error reading the customer list before adding a customer$", "500"};
    QTest::newRow("an addition refused")
        << true << json("[]") << json(R"({"message":"Invalid image"})", 400) << int(Result::Failed)
        << QStringList{"^Invalid image$"};
    QTest::newRow("a deletion refused")
        << false << json(R"([{"id":"0042","name":"Ana"}])") << json(R"({"message":"busy"})", 500)
        << int(Result::Failed) << QStringList{"^Error deleting customer: $", "busy"};
}

// No page needs to be there for the console to learn why a change failed.
void TestChangeSettling::aFailedChangeWritesItsOwnConsoleLines() {
    QFETCH(bool, adding);
    QFETCH(test::ScriptedValidator::Answer, listAnswer);
    QFETCH(test::ScriptedValidator::Answer, changeAnswer);
    QFETCH(int, result);
    QFETCH(QStringList, lines);
    const test::RunningValidatorMark running;
    test::ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", listAnswer);
    validator.answer(adding ? "POST /hikvision/customer" : "DELETE /hikvision/customer/0042",
                     changeAnswer);
    for (const QString &line : lines)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(line));

    const CustomerChange change =
        adding ? QCoro::waitFor(createCustomer({"7", "Eva"}, facePicture(*_home)))
               : QCoro::waitFor(deleteCustomer({"0042", "Ana"}));

    QCOMPARE(int(change.result), result);
    QVERIFY(test::journal().isEmpty());
}

void TestChangeSettling::addingAHeldCustomerSendsNothing() {
    test::SimulatedValidator validator({"--generate-customers", "1"});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    const User held = validator.customers().first();
    validator.clearRequests();

    const CustomerChange change = QCoro::waitFor(createCustomer(held, facePicture(*_home)));

    QCOMPARE(change.result, Result::AlreadyExists);
    QCOMPARE(countRequests(validator, QStringLiteral("POST")), 0);
    QVERIFY(test::journal().isEmpty());
    QVERIFY(unsettled(*_home).isEmpty());
}

void TestChangeSettling::aChangeThatCannotBeWrittenDownSendsNothing() {
    const test::RunningValidatorMark running;
    test::SimulatedValidator validator({"--generate-customers", "1"});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    const User held = validator.customers().first();
    blockStores(*_home, unsettledFile);
    validator.clearRequests();
    UsersScreen page;
    QTRY_VERIFY(!page.loadingUsers());
    _toasts->clear();

    QCoro::waitFor(page.deleteUser(held));

    const QString folder = QDir::toNativeSeparators(_home->workDirectory() + "/hikvision");
    QCOMPARE(_toasts->entries(),
             QList{test::error(QStringLiteral("No se pudo guardar el cambio antes de enviarlo: no "
                                              "se pudo escribir en la carpeta %1. No se cambió "
                                              "nada.")
                                   .arg(folder))});
    QCOMPARE(countRequests(validator, QStringLiteral("DELETE")), 0);
    QCOMPARE(validator.customers().size(), 1);
    QVERIFY(test::journal().isEmpty());
}

// Once space is back, the change the validator made still reaches the journal.
void TestChangeSettling::aChangeTheJournalCannotTakeIsJournalledLater() {
    const test::RunningValidatorMark running;
    test::SimulatedValidator validator({"--generate-customers", "1"});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    const User held = validator.customers().first();
    QVERIFY(test::journal().isEmpty()); // the journal exists, as it does once the panel ran
    blockStores(*_home, QStringLiteral("hikvision/sync.json"));
    UsersScreen page;
    QTRY_VERIFY(!page.loadingUsers());
    _toasts->clear();

    QCoro::waitFor(page.deleteUser(held));

    QCOMPARE(_toasts->entries().size(), 1);
    QVERIFY2(_toasts->entries().first().message.startsWith(
                 "El validador hizo el cambio, pero no se pudo guardar para los dispositivos"),
             qPrintable(_toasts->entries().first().message));
    QVERIFY(validator.customers().isEmpty());
    QCOMPARE(unsettled(*_home), QStringList{"Delete:" + held.id});

    unblockStores(*_home, QStringLiteral("hikvision/sync.json"));
    QCoro::waitFor(UnsettledChanges::instance().settle());
    QCOMPARE(test::journal(), QStringList{"Delete:" + held.id + ':' + held.name});
    QVERIFY(unsettled(*_home).isEmpty());
}

void TestChangeSettling::aDamagedFileOfUnsettledChangesIsKeptAside() {
    test::ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", test::ScriptedValidator::json("[]"));
    _home->writeWorkFile(unsettledFile, "[{\"action\":\"Add\"");
    QSignalSpy kept(&UnsettledChanges::instance(), &UnsettledChanges::damagedFileKept);

    QCoro::waitFor(UnsettledChanges::instance().settle());

    QCOMPARE(kept.size(), 1);
    const QString keptPath = kept.first().first().toString();
    QVERIFY(keptPath.contains(QStringLiteral("unsettled.json.damaged-")));
    QFile keptFile(keptPath);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), QByteArray("[{\"action\":\"Add\""));
    QVERIFY(unsettled(*_home).isEmpty());
}

ZEMTAL_TEST_MAIN(TestChangeSettling)
#include "tst_change_settling.moc"
