// A customer change is written down before it is sent and settled by the customer list, so the
// terminals get every change the validator made, whatever failed on the way: the panel killed,
// the answer lost, the list unreadable, the journal unwritable, two changes to one customer.
#include "record_lists.h"
#include "scripted_validator.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_sim.h"

#include "core/customers/customer_changes.h"
#include "core/customers/unsettled_change.h"
#include "core/customers/unsettled_changes.h"
#include "core/validator/http.h"
#include "gui/customers/customer_change.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/users_screen.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

using namespace zemtal;
using namespace std::chrono_literals;
using Result = CustomerChange::Result;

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
    void anUnconfirmedChangeIsJournalledOnceTheListCanBeRead();
    void aSecondChangeToOneCustomerWaitsForTheFirst_data();
    void aSecondChangeToOneCustomerWaitsForTheFirst();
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
}

void TestChangeSettling::cleanup() {
    requestTimeLimits() = _limits;
    _toasts.reset();
    _home.reset();
}

void TestChangeSettling::changesLeftByAKilledPanelAreSettledByTheList_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("hoursOld");
    QTest::addColumn<QStringList>("journalBefore");
    QTest::addColumn<QStringList>("journalAfter");
    QTest::addColumn<QStringList>("unsettledAfter");

    const QStringList none;
    // The stand-in holds 100001, "Cliente Uno"; 555 is unknown to it.
    QTest::newRow("addition made")
        << "Add"
        << "100001" << 0 << none << QStringList{"Add:100001:Cliente Uno"} << none;
    QTest::newRow("deletion made")
        << "Delete"
        << "555" << 0 << none << QStringList{"Delete:555:Cliente Uno"} << none;
    QTest::newRow("made and journalled just before the panel died")
        << "Add"
        << "100001" << 0 << QStringList{"Add:100001:Cliente Uno"}
        << QStringList{"Add:100001:Cliente Uno"} << none;
    QTest::newRow("addition never made") << "Add"
                                         << "555" << 1 << none << none << none;
    QTest::newRow("deletion never made") << "Delete"
                                         << "100001" << 1 << none << none << none;
    // Its request may still be carried out by a validator that was busy.
    QTest::newRow("not made yet, and still possible")
        << "Add"
        << "555" << 0 << none << none << QStringList{"Add:555"};
}

void TestChangeSettling::changesLeftByAKilledPanelAreSettledByTheList() {
    QFETCH(QString, action);
    QFETCH(QString, id);
    QFETCH(int, hoursOld);
    QFETCH(QStringList, journalBefore);
    QFETCH(QStringList, journalAfter);
    QFETCH(QStringList, unsettledAfter);

    test::ScriptedValidator validator;
    validator.answer("GET /hikvision/customer",
                     test::ScriptedValidator::json(R"([{"id":"100001","name":"Cliente Uno"}])"));
    if (!journalBefore.isEmpty())
        _home->writeWorkFile(
            QStringLiteral("hikvision/sync.json"),
            R"([{"action":"Add","syncedDevices":[],"userId":"100001","userName":"Cliente Uno"}])");
    const UnsettledChange change{action == QLatin1String("Add") ? SyncAction::Add
                                                                : SyncAction::Delete,
                                 id, QStringLiteral("Cliente Uno"), hoursAgo(hoursOld)};
    _home->writeWorkFile(unsettledFile, unsettledText({change}));

    QCoro::waitFor(UnsettledChanges::instance().settle());

    QCOMPARE(test::journal(), journalAfter);
    QCOMPARE(unsettled(*_home), unsettledAfter);
    QCOMPARE(UnsettledChanges::instance().count(), unsettledAfter.size());
    QVERIFY(validator.requests("POST").isEmpty() && validator.requests("DELETE").isEmpty());
}

// The validator died with the deletion made and its answer unsent: the staff are told the
// change awaits confirmation, and it reaches the journal once the list can be read.
void TestChangeSettling::anUnconfirmedChangeIsJournalledOnceTheListCanBeRead() {
    test::ScriptedValidator validator;
    test::ScriptedValidator::Answer never;
    never.never = true;
    validator.answer("DELETE /hikvision/customer/7", never);
    validator.answer("GET /hikvision/customer", test::ScriptedValidator::json("{}", 503));
    requestTimeLimits().exchange = 300ms;
    UsersScreen page;
    QCoro::waitFor(page.deleteUser({QStringLiteral("7"), QStringLiteral("Ana")}));
    QCOMPARE(_toasts->entries(),
             QList{test::error(QStringLiteral("No se pudo confirmar el cambio todavía; se "
                                              "comprobará de nuevo automáticamente"))});
    QVERIFY(test::journal().isEmpty());
    QCOMPARE(unsettled(*_home), QStringList{"Delete:7"});
    QCOMPARE(UnsettledChanges::instance().count(), 1);

    QCoro::waitFor(UnsettledChanges::instance().settle()); // still unreadable: kept
    QCOMPARE(unsettled(*_home), QStringList{"Delete:7"});

    validator.answer("GET /hikvision/customer", test::ScriptedValidator::json("[]"));
    QCoro::waitFor(UnsettledChanges::instance().settle());
    QCOMPARE(test::journal(), QStringList{"Delete:7:Ana"});
    QVERIFY(unsettled(*_home).isEmpty());
    QCOMPARE(UnsettledChanges::instance().count(), 0);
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

// Same id, same name, a new face: the natural way to replace a photo, which the validator
// refuses. Nothing may be sent, nor journalled.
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
