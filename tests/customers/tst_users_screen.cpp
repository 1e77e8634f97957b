// The customers page: loading, counts and search, the inactive notice and the add button,
// and deleting a customer after the confirmation.
#include "modal_dialog.h"
#include "record_lists.h"
#include "running_validator_mark.h"
#include "scripted_validator.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_port.h"

#include "core/journal/sync_service.h"
#include "core/validator/http.h"
#include "gui/customers/add_user_form.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/delete_customer_dialog.h"
#include "gui/customers/floating_add_button.h"
#include "gui/customers/users_screen.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using namespace zemtal;
using zemtal::test::ScriptedValidator;

namespace {

const QByteArray fourCustomers = R"([{"id":"7","name":"José Pérez"},{"id":"12","name":"Ana"},)"
                                 R"({"id":"3124","name":"anabel"},{"id":"40","name":"Luis"}])";

QString textOf(const QWidget &page, const char *name) {
    return page.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

QStringList shownIds(const UsersScreen &page) {
    QStringList ids;
    for (int row = 0; row < page.model()->rowCount(); ++row)
        ids.append(page.model()->filteredCustomer(row).id);
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(zemtal::test::ScriptedValidator::Answer)

class TestUsersScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stoppedValidatorShowsAnEmptyListAndTheNotice();
    void activeValidatorHidesTheNoticeAndOpensTheForm();
    void searchCountsTheMatches();
    void searchFindsWordsInAnyOrder_data();
    void searchFindsWordsInAnyOrder();
    void unreadableListIsNoEmptyGym_data();
    void unreadableListIsNoEmptyGym();
    void deletion_data();
    void deletion();
    void deletionSendsTheIdAsOnePathSegment();
    void deletionOfAnIdThatIsNoPathSegmentFails_data();
    void deletionOfAnIdThatIsNoPathSegmentFails();
    void deletionFinishesAfterThePageIsLeft();
    void deletionThatCannotBeWrittenDownIsNeverSent();
    void deletionWithoutAnAnswerIsJudgedByTheList_data();
    void deletionWithoutAnAnswerIsJudgedByTheList();

private:
    std::unique_ptr<UsersScreen> openPage();

    std::unique_ptr<test::TestHome> _home;
    std::unique_ptr<test::ToastRecorder> _toasts;
};

void TestUsersScreen::init() {
    test::useOwnValidatorPort(); // nothing answers there until a test starts a validator
    _home = std::make_unique<test::TestHome>();
    _toasts = std::make_unique<test::ToastRecorder>();
    ValidatorLife::instance().enter(ValidatorState::Stopped);
}

void TestUsersScreen::cleanup() {
    _toasts.reset();
    _home.reset();
}

std::unique_ptr<UsersScreen> TestUsersScreen::openPage() {
    auto page = std::make_unique<UsersScreen>();
    page->resize(1000, 760);
    page->show();
    return page;
}

void TestUsersScreen::stoppedValidatorShowsAnEmptyListAndTheNotice() {
    QTest::ignoreMessage(QtWarningMsg, "Error getting all people");
    QTest::ignoreMessage(QtWarningMsg, "Connection refused");
    const auto page = openPage();
    QVERIFY(page->loadingUsers());
    QVERIFY(!page->findChild<QWidget *>(QStringLiteral("customersGrid"))->isVisible());

    QTRY_VERIFY(!page->loadingUsers());
    QCOMPARE(textOf(*page, "registeredCount"), QStringLiteral("0 clientes registrados"));
    QCOMPARE(textOf(*page, "searchResults"), QStringLiteral("Sin filtros"));
    QVERIFY(page->findChild<QLabel *>(QStringLiteral("inactiveNotice"))->isVisible());
    QCOMPARE(page->model()->rowCount(), 0);
    auto *add = page->findChild<FloatingAddButton *>(QStringLiteral("newCustomerButton"));
    QVERIFY(add->isVisible());
    QVERIFY(!add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestUsersScreen::activeValidatorHidesTheNoticeAndOpensTheForm() {
    ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", ScriptedValidator::json(fourCustomers));
    std::optional<test::RunningValidatorMark> running{std::in_place};
    const auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());
    auto *notice = page->findChild<QLabel *>(QStringLiteral("inactiveNotice"));
    auto *add = page->findChild<FloatingAddButton *>(QStringLiteral("newCustomerButton"));
    QVERIFY(!notice->isVisible());
    QVERIFY(add->isEnabled());

    QTest::mouseClick(add, Qt::LeftButton);
    auto *form = test::openedDialog<AddUserForm>();
    QVERIFY(form);
    // The form's close button is the only way out; the page stays as it was.
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(QApplication::activeModalWidget(), form);
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("closeButton")), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    running.reset();
    QVERIFY(notice->isVisible());
    QVERIFY(!add->isEnabled());
}

void TestUsersScreen::searchCountsTheMatches() {
    ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", ScriptedValidator::json(fourCustomers));
    const auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());
    QCOMPARE(textOf(*page, "registeredCount"), QStringLiteral("4 clientes registrados"));
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("searchField"));

    QTest::keyClicks(search, QStringLiteral("JOSE"));
    QCOMPARE(shownIds(*page), QStringList{"7"});
    QCOMPARE(textOf(*page, "searchResults"), QStringLiteral("1 resultados para \"jose\""));

    search->clear();
    search->insert(QStringLiteral("josé"));
    QCOMPARE(shownIds(*page), QStringList{"7"});
    QCOMPARE(textOf(*page, "searchResults"), QStringLiteral("1 resultados para \"josé\""));

    search->setText(QStringLiteral("ANA"));
    QCOMPARE(shownIds(*page), (QStringList{"12", "3124"}));
    QCOMPARE(textOf(*page, "searchResults"), QStringLiteral("2 resultados para \"ana\""));
    QCOMPARE(textOf(*page, "registeredCount"), QStringLiteral("4 clientes registrados"));

    search->clear();
    QCOMPARE(shownIds(*page), (QStringList{"7", "12", "3124", "40"}));
    QCOMPARE(textOf(*page, "searchResults"), QStringLiteral("Sin filtros"));
}

void TestUsersScreen::searchFindsWordsInAnyOrder_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("results");
    QTest::newRow("surname first")
        << "perez JOSE" << QStringList{"7"} << "1 resultados para \"perez jose\"";
    QTest::newRow("padded") << " josé " << QStringList{"7"} << "1 resultados para \" josé \"";
    QTest::newRow("an id and a name")
        << "ana 31" << QStringList{"3124"} << "1 resultados para \"ana 31\"";
    QTest::newRow("nobody") << "garcia lucas" << QStringList{}
                            << "0 resultados para \"garcia lucas\"";
}

void TestUsersScreen::searchFindsWordsInAnyOrder() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QFETCH(QString, results);
    ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", ScriptedValidator::json(fourCustomers));
    const auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("searchField"));
    auto *grid = page->findChild<CustomersGrid *>(QStringLiteral("customersGrid"));
    auto *noMatch = page->findChild<QLabel *>(QStringLiteral("noMatchLine"));
    QVERIFY(grid->isVisible());
    QVERIFY(!noMatch->isVisible());

    search->insert(typed);
    QCOMPARE(shownIds(*page), shown);
    QCOMPARE(textOf(*page, "searchResults"), results);
    // Nobody found: a line says so where the grid was, not a blank page.
    QCOMPARE(grid->isVisible(), !shown.isEmpty());
    QCOMPARE(noMatch->isVisible(), shown.isEmpty());
    if (shown.isEmpty())
        QCOMPARE(noMatch->text(), QStringLiteral("Ningún cliente coincide con «%1»").arg(typed));

    search->clear();
    QVERIFY(grid->isVisible());
    QVERIFY(!noMatch->isVisible());
}

void TestUsersScreen::unreadableListIsNoEmptyGym_data() {
    QTest::addColumn<bool>("active");
    QTest::addColumn<ScriptedValidator::Answer>("firstAnswer");
    QTest::addColumn<bool>("unreadableShown");
    QTest::addColumn<QString>("reason"); // the console's second line
    const auto busy = ScriptedValidator::json(R"({"message":"busy"})", 500);
    const ScriptedValidator::Answer asText{200, "text/plain", "[]"};
    QTest::newRow("running, 500") << true << busy << true << "HTTP status 500";
    QTest::newRow("running, not JSON") << true << asText << true << "the answer is not JSON.*";
    QTest::newRow("running, a bad element")
        << true << ScriptedValidator::json(R"([{"id":7,"name":"Ana"}])") << true << ".*\"id\".*";
    // The red notice tells why the list is empty; the count stays as it was.
    QTest::newRow("stopped, 500") << false << busy << false << "HTTP status 500";
}

void TestUsersScreen::unreadableListIsNoEmptyGym() {
    QFETCH(bool, active);
    QFETCH(ScriptedValidator::Answer, firstAnswer);
    QFETCH(bool, unreadableShown);
    QFETCH(QString, reason);
    ScriptedValidator validator;
    validator.answerInTurn("GET /hikvision/customer",
                           {firstAnswer, ScriptedValidator::json(fourCustomers)});
    std::optional<test::RunningValidatorMark> running;
    if (active)
        running.emplace();
    QTest::ignoreMessage(QtWarningMsg, "Error getting all people");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + reason + '$'));
    const auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());
    auto *registered = page->findChild<QLabel *>(QStringLiteral("registeredCount"));
    auto *unreadable = page->findChild<QWidget *>(QStringLiteral("unreadableList"));
    QCOMPARE(unreadable->isVisible(), unreadableShown);
    QCOMPARE(registered->isVisible(), !unreadableShown);
    QCOMPARE(registered->text(), QStringLiteral("0 clientes registrados"));
    if (!unreadableShown)
        return;
    QCOMPARE(textOf(*page, "unreadableListLine"),
             QStringLiteral("No se pudo leer la lista de clientes"));

    auto *retry = page->findChild<QPushButton *>(QStringLiteral("retryListButton"));
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(registered->text(), QStringLiteral("4 clientes registrados"));
    QVERIFY(registered->isVisible());
    QVERIFY(!unreadable->isVisible());
    QVERIFY(retry->isEnabled());
    QCOMPARE(page->model()->rowCount(), 4);
    QCOMPARE(validator.requests("GET").size(), 2);
}

void TestUsersScreen::deletion_data() {
    QTest::addColumn<QString>("answer"); // how the confirmation is answered
    QTest::addColumn<int>("status");     // the validator's answer to DELETE
    QTest::addColumn<bool>("gone");      // the validator no longer lists the customer after it
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QStringList>("shownAfter"); // with "an" in the search field
    QTest::addColumn<int>("listReads");
    const QStringList before{"12", "3124"};
    const QStringList deleted{"Delete:12:Ana"};
    QTest::newRow("confirmed") << "confirm" << 200 << true << true << deleted << QStringList{"3124"}
                               << 2;
    QTest::newRow("confirmed, 204")
        << "confirm" << 204 << true << true << deleted << QStringList{"3124"} << 2;
    // An answer that is no success, yet the customer is gone: perhaps by this very request,
    // whose connection broke and which the network layer sent again. The list tells, and the
    // terminals must still hear of it.
    QTest::newRow("confirmed, 404, gone")
        << "confirm" << 404 << true << true << deleted << QStringList{"3124"} << 3;
    QTest::newRow("confirmed, 500, gone")
        << "confirm" << 500 << true << true << deleted << QStringList{"3124"} << 3;
    QTest::newRow("confirmed, 500, still listed")
        << "confirm" << 500 << false << true << QStringList{} << before << 2;
    QTest::newRow("confirmed, 404, still listed")
        << "confirm" << 404 << false << true << QStringList{} << before << 2;
    QTest::newRow("cancelled") << "cancel" << 200 << false << false << QStringList{} << before << 1;
    QTest::newRow("click outside")
        << "outside" << 200 << false << false << QStringList{} << before << 1;
    QTest::newRow("escape") << "escape" << 200 << false << false << QStringList{} << before << 1;
}

void TestUsersScreen::deletion() {
    const test::RunningValidatorMark running;
    QFETCH(QString, answer);
    QFETCH(int, status);
    QFETCH(bool, gone);
    QFETCH(bool, sent);
    QFETCH(QStringList, journal);
    QFETCH(QStringList, shownAfter);
    QFETCH(int, listReads);
    ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", ScriptedValidator::json(fourCustomers));
    validator.answer("DELETE /hikvision/customer/12",
                     ScriptedValidator::json(R"({"message":"done"})", status));
    const auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());
    page->findChild<QLineEdit *>(QStringLiteral("searchField"))->setText(QStringLiteral("an"));
    auto *grid = page->findChild<CustomersGrid *>(QStringLiteral("customersGrid"));

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->deleteButtonRect(0).center());
    auto *dialog = test::openedDialog<DeleteCustomerDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("deleteQuestion"))->text(),
             QStringLiteral("¿Estás seguro de que deseas eliminar al cliente Ana?"));
    if (gone)
        validator.answer("GET /hikvision/customer",
                         ScriptedValidator::json(
                             R"([{"id":"3124","name":"anabel"},{"id":"40","name":"Luis"}])"));
    const bool deleted = !journal.isEmpty();
    if (answer == "confirm" && !deleted) {
        QTest::ignoreMessage(QtWarningMsg, "Error deleting customer: ");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("HTTP status %1.*").arg(status)));
    }
    if (answer == "confirm")
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton")),
                          Qt::LeftButton);
    else if (answer == "cancel")
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
    else if (answer == "outside")
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    else
        QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    if (sent) {
        // The validator's refusal, in the staff's words.
        const QString refusal = status >= 500 ? QStringLiteral("tuvo un error")
                                              : QStringLiteral("rechazó la solicitud");
        const auto toast =
            deleted ? test::ordinary(QStringLiteral("Cliente eliminado"))
                    : test::error(QStringLiteral("No se pudo eliminar el cliente: el validador "
                                                 "%1 (estado %2) y dijo: «done»")
                                      .arg(refusal)
                                      .arg(status));
        QTRY_COMPARE(_toasts->entries(), QList<test::ToastRecorder::Entry>{toast});
    }
    QTRY_COMPARE(shownIds(*page), shownAfter);
    QCOMPARE(validator.requests("DELETE").size(), sent ? 1 : 0);
    QTRY_COMPARE(validator.requests("GET").size(), listReads);
    QCOMPARE(test::journal(), journal);
    if (!sent)
        QVERIFY(_toasts->entries().isEmpty());
    QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("searchField"))->text(),
             QStringLiteral("an"));
}

void TestUsersScreen::deletionSendsTheIdAsOnePathSegment() {
    const test::RunningValidatorMark running;
    ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", ScriptedValidator::json("[]"));
    validator.answer("DELETE /hikvision/customer/a%2Fb%20c%3F", ScriptedValidator::json("{}"));
    const auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());
    QCoro::waitFor(page->deleteUser({QStringLiteral("a/b c?"), QStringLiteral("Ana")}));
    QCOMPARE(validator.requests("DELETE").size(), 1);
    QCOMPARE(test::journal(), QStringList{"Delete:a/b c?:Ana"});
    QTRY_COMPARE(validator.requests("GET").size(), 2); // the reload
}

void TestUsersScreen::deletionOfAnIdThatIsNoPathSegmentFails_data() {
    QTest::addColumn<QString>("id");
    // Dot segments are resolved before sending, however encoded: ".." would delete elsewhere.
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("two dots") << QStringLiteral("..");
}

void TestUsersScreen::deletionOfAnIdThatIsNoPathSegmentFails() {
    const test::RunningValidatorMark running;
    QFETCH(QString, id);
    ScriptedValidator validator;
    validator.answerOthers(ScriptedValidator::json("[]"));
    const auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());
    QTest::ignoreMessage(QtWarningMsg, "Error deleting customer: ");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("path segment")));

    QCoro::waitFor(page->deleteUser({id, QStringLiteral("Ana")}));

    QCOMPARE(_toasts->entries(),
             QList{test::error(QStringLiteral("No se pudo eliminar el cliente"))});
    QVERIFY(validator.requests("DELETE").isEmpty());
    QCOMPARE(test::journal(), QStringList{});
}

void TestUsersScreen::deletionFinishesAfterThePageIsLeft() {
    const test::RunningValidatorMark running;
    ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", ScriptedValidator::json("[]"));
    validator.answer("DELETE /hikvision/customer/12", ScriptedValidator::json("{}"));
    auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());
    auto deletion = page->deleteUser({QStringLiteral("12"), QStringLiteral("Ana")});
    page.reset();
    QCoro::waitFor(std::move(deletion));
    QCOMPARE(test::journal(), QStringList{"Delete:12:Ana"});
    QCOMPARE(_toasts->messages(), QStringList{"Cliente eliminado"});
}

void TestUsersScreen::deletionThatCannotBeWrittenDownIsNeverSent() {
    const test::RunningValidatorMark running;
    ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", ScriptedValidator::json("[]"));
    validator.answer("DELETE /hikvision/customer/12", ScriptedValidator::json("{}"));
    _home->writeWorkFile(QStringLiteral("hikvision"), "a file where the journal's folder goes");
    const auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());

    QCoro::waitFor(page->deleteUser({QStringLiteral("12"), QStringLiteral("Ana")}));
    // Nothing may be sent that the terminals would never hear of.
    QVERIFY(validator.requests("DELETE").isEmpty());
    QCOMPARE(_toasts->entries(),
             QList{test::error(
                 QStringLiteral("No se pudo guardar el cambio antes de enviarlo: no se pudo "
                                "escribir en la carpeta %1. No se cambió nada.")
                     .arg(QDir::toNativeSeparators(_home->workDirectory() + "/hikvision")))});
}

void TestUsersScreen::deletionWithoutAnAnswerIsJudgedByTheList_data() {
    QTest::addColumn<QByteArray>("journalBefore");
    QTest::addColumn<ScriptedValidator::Answer>("listAfter");
    QTest::addColumn<QStringList>("journalAfter");
    QTest::addColumn<QString>("toast");
    const auto withoutAna = ScriptedValidator::json(R"([{"id":"40","name":"Luis"}])");
    const QString deleted = QStringLiteral("Cliente eliminado");
    const QString unconfirmed = QStringLiteral("No se pudo confirmar el cambio todavía; se "
                                               "comprobará de nuevo automáticamente");
    QTest::newRow("the list shows it done")
        << QByteArray("[]") << withoutAna << QStringList{"Delete:12:Ana"} << deleted;
    // Journalled once: a deletion already pending for the customer is the same change.
    QTest::newRow("done, already journalled")
        << QByteArray(R"([{"action":"Delete","syncedDevices":[1],"userId":"12","userName":"Ana"}])")
        << withoutAna << QStringList{"Delete:12:Ana"} << deleted;
    QTest::newRow("done, an addition pending before")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"12","userName":"Ana"}])")
        << withoutAna << QStringList{"Add:12:Ana", "Delete:12:Ana"} << deleted;
    QTest::newRow("the list still shows the customer")
        << QByteArray("[]")
        << ScriptedValidator::json(R"([{"id":"12","name":"Ana"},{"id":"40","name":"Luis"}])")
        << QStringList{} << unconfirmed;
    QTest::newRow("the list can't be read")
        << QByteArray("[]") << ScriptedValidator::json(R"({"message":"busy"})", 500)
        << QStringList{} << unconfirmed;
}

// The validator may carry a deletion out and answer too late: the terminals must still get it,
// and a retry would only meet a 404.
void TestUsersScreen::deletionWithoutAnAnswerIsJudgedByTheList() {
    const test::RunningValidatorMark running;
    QFETCH(QByteArray, journalBefore);
    QFETCH(ScriptedValidator::Answer, listAfter);
    QFETCH(QStringList, journalAfter);
    QFETCH(QString, toast);
    const RequestTimeLimits limits = requestTimeLimits();
    requestTimeLimits().exchange = std::chrono::milliseconds(300);
    _home->writeWorkFile(QStringLiteral("hikvision/sync.json"), journalBefore);
    ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", ScriptedValidator::json(fourCustomers));
    ScriptedValidator::Answer never;
    never.never = true;
    validator.answer("DELETE /hikvision/customer/12", never);
    const auto page = openPage();
    QTRY_VERIFY(!page->loadingUsers());
    validator.answer("GET /hikvision/customer", listAfter);

    QCoro::waitFor(page->deleteUser({QStringLiteral("12"), QStringLiteral("Ana")}));
    requestTimeLimits() = limits;

    QCOMPARE(_toasts->messages(), QStringList{toast});
    QCOMPARE(test::journal(), journalAfter);
}

ZEMTAL_TEST_MAIN(TestUsersScreen)
#include "tst_users_screen.moc"
