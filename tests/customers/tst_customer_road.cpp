// One customer's road against the stand-in validator: the list it serves, the form's
// request as it receives it, and deletion.
#include "modal_dialog.h"
#include "record_lists.h"
#include "running_validator_mark.h"
#include "stand_in_ping.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_sim.h"

#include "core/customers/customer_changes.h"
#include "core/customers/people_service.h"
#include "core/journal/pending_sync_count.h"
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "core/validator/app_state.h"
#include "core/validator/http.h"
#include "gui/customers/add_user_form.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/delete_customer_dialog.h"
#include "gui/customers/users_screen.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/my_app.h"
#include "gui/sync/sync_devices_screen.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zemtal;

namespace {

const QByteArray twoTerminals =
    R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.1","name":"Entrada"},)"
    R"({"id":2,"ip":"127.0.0.1","name":"Salida"}]})";

} // namespace

class TestCustomerRoad : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listServedAsTextIsNoList();
    void theStandInReceivesTheFormAsSent();
    void cancelledCaptureSendsNothingFurther();
    void deletionRemovesTheCustomerAndPhoto();
    void wholeRoadReachesEveryTerminal();
    void closingWaitsForADeletionInFlight();
    void changesAnsweredTooLateStillReachTheJournal();

private:
    std::unique_ptr<test::TestHome> _home;
    // The add form checks its terminals by ping.
    std::unique_ptr<test::StandInPing> _ping;
    std::unique_ptr<test::ToastRecorder> _toasts;
};

void TestCustomerRoad::init() {
    _home = std::make_unique<test::TestHome>();
    _ping = std::make_unique<test::StandInPing>();
    _ping->setOutput(test::linuxReplies());
    _toasts = std::make_unique<test::ToastRecorder>();
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
}

void TestCustomerRoad::cleanup() {
    _toasts.reset();
    _ping.reset();
    _home.reset();
}

void TestCustomerRoad::listServedAsTextIsNoList() {
    {
        test::SimulatedValidator validator(
            {QStringLiteral("--generate-customers"), QStringLiteral("3")});
        QVERIFY2(validator.isReady(), qPrintable(validator.output()));
        QCOMPARE(QCoro::waitFor(getAllPeople()).size(), 3);
    }
    test::SimulatedValidator validator({QStringLiteral("--customers-as-text")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    QTest::ignoreMessage(QtWarningMsg, "Error getting all people");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("text/plain"));
    QVERIFY(QCoro::waitFor(getAllPeople()).isEmpty());
}

void TestCustomerRoad::theStandInReceivesTheFormAsSent() {
    test::SimulatedValidator validator({QStringLiteral("--capture-delay-ms"), QStringLiteral("0")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    QWidget page;
    page.resize(1000, 760);
    page.show();
    int added = 0;
    QPointer form = new AddUserForm(&page, [&added] { ++added; });
    form->open();
    QTRY_VERIFY(form->selectedDevice());

    QCoro::waitFor(form->takeRemoteFaceCapture());
    QVERIFY(form->imagePath());
    const qint64 faceSize = QFileInfo(*form->imagePath()).size();
    QVERIFY(faceSize > 0);
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("idField")),
                     QStringLiteral("007"));
    form->findChild<QLineEdit *>(QStringLiteral("nameField"))
        ->insert(QStringLiteral("Jo \"el\" \\ Núñez"));
    validator.clearRequests();
    QCoro::waitFor(form->addCustomer());

    // The list first, for an id it holds is refused before anything is sent.
    const QList<test::RecordedRequest> requests = validator.requests().mid(1);
    QCOMPARE(validator.requests().first().path, QStringLiteral("/hikvision/customer"));
    QCOMPARE(validator.requests().first().method, QStringLiteral("GET"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QStringLiteral("POST"));
    QCOMPARE(requests[0].path, QStringLiteral("/hikvision/customer"));
    QCOMPARE(requests[0].status, 201);
    const QList<test::RecordedPart> &parts = requests[0].parts;
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].name, QStringLiteral("data"));
    QCOMPARE(parts[0].filename, QString());
    QCOMPARE(parts[0].contentType, QString());
    QCOMPARE(parts[0].text, QStringLiteral(R"({"id":"7","name":"Jo \"el\" \\ Núñez"})"));
    QCOMPARE(parts[1].name, QStringLiteral("image"));
    QCOMPARE(parts[1].filename, QStringLiteral("face.jpg"));
    QCOMPARE(parts[1].contentType, QStringLiteral("application/octet-stream"));
    QCOMPARE(parts[1].size, faceSize);

    const QList<User> customers = validator.customers();
    QCOMPARE(customers.size(), 1);
    QCOMPARE(customers[0].id, QStringLiteral("7"));
    QCOMPARE(customers[0].name, QStringLiteral("Jo \"el\" \\ Núñez"));
    QCOMPARE(test::journal(), QStringList{QStringLiteral("Add:7:Jo \"el\" \\ Núñez")});
    QCOMPARE(added, 1);

    // The same id again: refused before anything is sent, and the form says so.
    QCoro::waitFor(form->takeRemoteFaceCapture());
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("idField")), QStringLiteral("7"));
    form->findChild<QLineEdit *>(QStringLiteral("nameField"))->insert(QStringLiteral("Otra"));
    validator.clearRequests();
    QCoro::waitFor(form->addCustomer());
    QCOMPARE(_toasts->entries().last(),
             test::error(QStringLiteral("Ya existe un cliente con el ID #7")));
    for (const test::RecordedRequest &request : validator.requests())
        QCOMPARE(request.method, QStringLiteral("GET"));
    QCOMPARE(validator.customers().size(), 1);
    QCOMPARE(test::journal().size(), 1);
    delete form;
}

// The member walked away: the form is given back at once, and the face the terminal captures
// all the same never replaces the one shown.
void TestCustomerRoad::cancelledCaptureSendsNothingFurther() {
    test::SimulatedValidator validator(
        {QStringLiteral("--capture-delay-ms"), QStringLiteral("700")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    QWidget page;
    page.resize(1000, 760);
    page.show();
    QPointer form = new AddUserForm(&page, [] {});
    form->open();
    QTRY_VERIFY(form->selectedDevice());
    QCoro::waitFor(form->takeRemoteFaceCapture());
    const std::optional<QByteArray> first = form->imageBytes();
    QVERIFY(first);
    validator.clearRequests();

    auto capture = form->takeRemoteFaceCapture();
    auto *layer = form->findChild<QWidget *>(QStringLiteral("captureLayer"));
    auto *detail = layer->findChild<QLabel *>(QStringLiteral("busyDetail"));
    QTRY_COMPARE(detail->text(), QStringLiteral("Mire a la cámara del dispositivo Entrada"));
    QVERIFY(layer->isVisible());
    QTRY_COMPARE(validator.requests().size(), 1); // the capture has reached the stand-in
    QTest::ignoreMessage(QtWarningMsg, "Face capture on terminal 1 cancelled");
    QTest::mouseClick(layer->findChild<QPushButton *>(QStringLiteral("cancelCaptureButton")),
                      Qt::LeftButton);
    QVERIFY(!form->capturing());
    QVERIFY(!layer->isVisible());
    QCOMPARE(form->imageBytes(), first);

    QCoro::waitFor(std::move(capture));
    // The terminal's face comes later, and goes nowhere.
    QTRY_COMPARE(validator.requests().first().status, 200);
    QTest::qWait(100);
    QCOMPARE(form->imageBytes(), first);
    QVERIFY(!form->capturing());
    QCOMPARE(validator.requests().size(), 1);
    QVERIFY(_toasts->entries().isEmpty());
    delete form;
}

void TestCustomerRoad::deletionRemovesTheCustomerAndPhoto() {
    const test::RunningValidatorMark running;
    test::SimulatedValidator validator(
        {QStringLiteral("--generate-customers"), QStringLiteral("2")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    const QString photo = _home->workDirectory() + QStringLiteral("/hikvision/images/100001.jpg");
    QVERIFY(QFileInfo::exists(photo));
    UsersScreen page;
    QTRY_VERIFY(!page.loadingUsers());
    QCOMPARE(page.model()->rowCount(), 2);

    QCoro::waitFor(page.deleteUser(page.model()->filteredCustomer(0)));
    QTRY_COMPARE(page.model()->rowCount(), 1);
    QCOMPARE(validator.customers().size(), 1);
    QVERIFY(!QFileInfo::exists(photo));
    QCOMPARE(test::journal().size(), 1);
    QVERIFY(test::journal().first().startsWith(QStringLiteral("Delete:100001:")));
}

namespace {

// Opens "Sincronizar", runs the synchronisation and waits until the journal is empty.
bool synchronise(MyApp &window) {
    window.mainScreen()->onItemSelected(Page::Sync);
    auto *page = qobject_cast<SyncDevicesScreen *>(window.mainScreen()->currentPage());
    auto *button = page->findChild<QPushButton *>(QStringLiteral("syncButton"));
    if (!QTest::qWaitFor([&] { return !page->state().loading && button->isVisible(); }))
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitFor(
        [] { return !SyncRun::instance().running() && test::journal().isEmpty(); }, 30'000);
}

// Presses the first card's delete button and confirms.
bool confirmFirstCardsDeletion(UsersScreen &customers) {
    auto *grid = customers.findChild<CustomersGrid *>(QStringLiteral("customersGrid"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->deleteButtonRect(0).center());
    auto *confirmation = test::openedDialog<DeleteCustomerDialog>();
    if (!confirmation)
        return false;
    QTest::mouseClick(confirmation->findChild<QWidget *>(QStringLiteral("confirmDeleteButton")),
                      Qt::LeftButton);
    return true;
}

} // namespace

void TestCustomerRoad::wholeRoadReachesEveryTerminal() {
    test::SimulatedValidator validator({QStringLiteral("--capture-delay-ms"), QStringLiteral("0")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    const test::RunningValidatorMark running;
    MyApp window;
    window.resize(1000, 815);
    window.show();

    // Clientes: add a customer with a face captured on the first terminal.
    window.mainScreen()->onItemSelected(Page::Customers);
    auto *customers = qobject_cast<UsersScreen *>(window.mainScreen()->currentPage());
    QTRY_VERIFY(!customers->loadingUsers());
    QTest::mouseClick(customers->findChild<QWidget *>(QStringLiteral("newCustomerButton")),
                      Qt::LeftButton);
    QPointer<AddUserForm> form;
    QTRY_VERIFY((form = qobject_cast<AddUserForm *>(QApplication::activeModalWidget())));
    QTRY_VERIFY(form->selectedDevice());
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("captureButton")), Qt::LeftButton);
    QTRY_VERIFY(form->imageBytes());
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("idField")),
                     QStringLiteral("4521"));
    form->findChild<QLineEdit *>(QStringLiteral("nameField"))->insert(QStringLiteral("María José"));
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("addCustomerButton")),
                      Qt::LeftButton);
    QTRY_COMPARE(customers->model()->rowCount(), 1);
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("closeButton")), Qt::LeftButton);
    QTRY_VERIFY(!form);

    // The addition waits for every terminal, then reaches them all.
    const QList<SyncRegister> pending = QCoro::waitFor(getSyncRegisters());
    QCOMPARE(test::journal(), QStringList{QStringLiteral("Add:4521:María José")});
    QCOMPARE(countPendingSyncRegisters(pending, 1), 1);
    QCOMPARE(countPendingSyncRegisters(pending, 2), 1);
    QVERIFY(test::idsOf(validator.terminalCustomers(1)).isEmpty());
    QVERIFY(synchronise(window));
    QCOMPARE(test::idsOf(validator.terminalCustomers(1)), QStringList{"4521"});
    QCOMPARE(test::idsOf(validator.terminalCustomers(2)), QStringList{"4521"});

    // Delete it from its card, then synchronise again: gone from every terminal.
    window.mainScreen()->onItemSelected(Page::Customers);
    customers = qobject_cast<UsersScreen *>(window.mainScreen()->currentPage());
    QTRY_COMPARE(customers->model()->rowCount(), 1);
    QVERIFY(confirmFirstCardsDeletion(*customers));
    QTRY_COMPARE(customers->model()->rowCount(), 0);
    QCOMPARE(test::journal(), QStringList{QStringLiteral("Delete:4521:María José")});
    QVERIFY(validator.customers().isEmpty());
    QVERIFY(synchronise(window));
    QVERIFY(test::idsOf(validator.terminalCustomers(1)).isEmpty());
    QVERIFY(test::idsOf(validator.terminalCustomers(2)).isEmpty());
}

// Closed while the validator carries a deletion out, the window would lose its journal entry:
// the doors of every terminal would still open for that customer.
void TestCustomerRoad::closingWaitsForADeletionInFlight() {
    test::SimulatedValidator validator({QStringLiteral("--generate-customers"), QStringLiteral("1"),
                                        QStringLiteral("--latency-ms"), QStringLiteral("800")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    const test::RunningValidatorMark running;
    MyApp window;
    window.resize(1000, 815);
    window.show();
    window.mainScreen()->onItemSelected(Page::Customers);
    auto *customers = qobject_cast<UsersScreen *>(window.mainScreen()->currentPage());
    QTRY_VERIFY_WITH_TIMEOUT(!customers->loadingUsers(), 10'000);
    QVERIFY(confirmFirstCardsDeletion(*customers));

    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("savingChangesLayer"))->isVisible());
    QVERIFY(test::journal().isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10'000);
    QVERIFY(validator.customers().isEmpty());
    const QStringList journal = test::journal();
    QCOMPARE(journal.size(), 1);
    QVERIFY(journal.first().startsWith(QStringLiteral("Delete:100001:")));
}

// The validator carries the change out at once and answers after the panel has given up: the
// list shows it done, so the terminals must get it.
void TestCustomerRoad::changesAnsweredTooLateStillReachTheJournal() {
    test::SimulatedValidator validator({QStringLiteral("--generate-customers"), QStringLiteral("1"),
                                        QStringLiteral("--late-changes-ms"),
                                        QStringLiteral("1500")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    const RequestTimeLimits limits = requestTimeLimits();
    requestTimeLimits().exchange = std::chrono::milliseconds(500);
    const test::RunningValidatorMark running;
    UsersScreen page;
    QTRY_VERIFY(!page.loadingUsers());
    const User generated = page.model()->filteredCustomer(0);
    // Its photo serves as the new customer's face.
    _home->writeWorkFile(QStringLiteral("captures/face.jpg"),
                         _home->readWorkFile(QStringLiteral("hikvision/images/100001.jpg")));

    QCoro::waitFor(page.deleteUser(generated));
    const CustomerChange addition = QCoro::waitFor(
        createCustomer({QStringLiteral("77"), QStringLiteral("Ana")},
                       _home->workDirectory() + QStringLiteral("/captures/face.jpg")));
    requestTimeLimits() = limits;

    QCOMPARE(addition.result, CustomerChange::Result::Done);
    QCOMPARE(_toasts->messages(), QStringList{"Cliente eliminado"});
    QCOMPARE(test::journal(),
             (QStringList{QStringLiteral("Delete:100001:") + generated.name, "Add:77:Ana"}));
    QCOMPARE(test::idsOf(validator.customers()), QStringList{"77"});
}

ZEMTAL_TEST_MAIN(TestCustomerRoad)
#include "tst_customer_road.moc"
