// The customers page (validator stopped, list unreadable, loaded, searched, searched for
// nobody, inactive), the cards with a photo, without one and with a file that is no picture,
// the delete confirmation, and the add-customer form (empty, a taken id, digits cut off,
// capturing, with a captured face).
#include "tour.h"

#include "running_validator_mark.h"
#include "stand_in_ping.h"
#include "test_files.h"
#include "test_home.h"
#include "validator_sim.h"

#include "core/support/directory_utils.h"
#include "gui/customers/add_user_form.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/users_screen.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/my_app.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoroTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <functional>
#include <optional>
#include <stdexcept>

namespace zemtal::tour {
namespace {

const QByteArray terminals =
    R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.1","name":"Entrada principal"},)"
    R"({"id":2,"ip":"127.0.0.1","name":"Torniquete 2"}]})";

UsersScreen *customersPage(MyApp &window) {
    window.mainScreen()->onItemSelected(Page::Customers);
    return qobject_cast<UsersScreen *>(window.mainScreen()->currentPage());
}

QCoro::Task<> customers(Camera &camera, const test::TestHome &) {
    std::optional<test::RunningValidatorMark> running;
    MyApp window;
    co_await open(window);
    UsersScreen *page = customersPage(window);
    co_await until([&] { return !page->loadingUsers(); }, "the empty list");
    co_await camera.snap(&window, QStringLiteral("30-customers-validator-stopped"));

    {
        // Running, but its list can't be read.
        test::SimulatedValidator unreadable({QStringLiteral("--customers-as-text")});
        if (!unreadable.isReady())
            throw std::runtime_error("the stand-in validator did not start");
        running.emplace();
        window.mainScreen()->onItemSelected(Page::Home);
        page = customersPage(window);
        co_await until([&] { return !page->loadingUsers(); }, "the unreadable list");
        co_await camera.snap(&window, QStringLiteral("30-customers-list-unreadable"));
        running.reset();
    }

    // Twenty-four customers with photos; one whose photo is gone, one whose file is no picture.
    test::SimulatedValidator validator(
        {QStringLiteral("--generate-customers"), QStringLiteral("24")});
    if (!validator.isReady())
        throw std::runtime_error("the stand-in validator did not start");
    const QString images = getUsersImagesPath();
    QFile::remove(images + QStringLiteral("/100002.jpg"));
    test::writeFile(images + QStringLiteral("/100003.jpg"), "no picture here");
    running.emplace();
    window.mainScreen()->onItemSelected(Page::Home);
    page = customersPage(window);
    co_await until([&] { return !page->loadingUsers(); }, "the customers");
    co_await camera.snap(&window, QStringLiteral("31-customers-loaded"));

    auto *search = page->findChild<QLineEdit *>(QStringLiteral("searchField"));
    search->setText(QStringLiteral("MAR"));
    co_await camera.snap(&window, QStringLiteral("32-customers-searched"));
    search->setText(QStringLiteral("garcia lucia"));
    co_await camera.snap(&window, QStringLiteral("32-customers-searched-by-words"));
    search->setText(QStringLiteral("garcia lucas"));
    co_await camera.snap(&window, QStringLiteral("32-customers-searched-for-nobody"));
    search->clear();

    running.reset();
    co_await camera.snap(&window, QStringLiteral("33-customers-validator-inactive"));
    running.emplace();

    // A close look at the three card states: photo, no photo file, a file that is no picture.
    auto *grid = page->findChild<CustomersGrid *>(QStringLiteral("customersGrid"));
    co_await camera.snap(grid, QStringLiteral("34-customer-cards"));

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->deleteButtonRect(1).center());
    co_await until([] { return QApplication::activeModalWidget() != nullptr; }, "the confirmation");
    QPointer<QWidget> confirmation = QApplication::activeModalWidget();
    co_await camera.snapDialog(&window, confirmation, QStringLiteral("35-delete-confirmation"));
    confirmation->close();
}

QCoro::Task<> addForm(Camera &camera, const test::TestHome &home) {
    test::StandInPing ping;
    ping.setOutput(test::linuxReplies());
    // The window first: with no window open, waiting for the stand-in would end the tour.
    MyApp window;
    co_await open(window);
    home.writeWorkFile(QStringLiteral("config.json"), terminals);
    test::SimulatedValidator validator({QStringLiteral("--generate-customers"), QStringLiteral("6"),
                                        QStringLiteral("--capture-delay-ms"),
                                        QStringLiteral("3000")});
    if (!validator.isReady())
        throw std::runtime_error("the stand-in validator did not start");
    const test::RunningValidatorMark running;
    UsersScreen *page = customersPage(window);
    co_await until([&] { return !page->loadingUsers(); }, "the customers");

    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("newCustomerButton")),
                      Qt::LeftButton);
    co_await until([] { return qobject_cast<AddUserForm *>(QApplication::activeModalWidget()); },
                   "the form");
    QPointer<AddUserForm> form = qobject_cast<AddUserForm *>(QApplication::activeModalWidget());
    co_await until([&] { return form->selectedDevice().has_value(); }, "the terminals");
    auto *choice = form->findChild<QComboBox *>(QStringLiteral("deviceChoice"));
    co_await until([choice] { return choice->currentText().endsWith(QStringLiteral("en línea")); },
                   "the terminal's first answer");
    co_await camera.snapDialog(&window, form, QStringLiteral("36-add-form-empty"));

    auto *idField = form->findChild<QLineEdit *>(QStringLiteral("idField"));
    QTest::keyClicks(idField, QStringLiteral("100003"));
    co_await until([&] { return form->findChild<QWidget *>("idTakenNotice")->isVisible(); },
                   "the taken id");
    co_await camera.snapDialog(&window, form, QStringLiteral("36-add-form-id-taken"));
    idField->clear();
    QApplication::clipboard()->setText(QStringLiteral("10000013"));
    idField->paste();
    co_await camera.snapDialog(&window, form, QStringLiteral("36-add-form-id-cut"));
    idField->clear();

    QTest::keyClicks(idField, QStringLiteral("4521"));
    form->findChild<QLineEdit *>(QStringLiteral("nameField"))
        ->insert(QStringLiteral("María José Núñez"));
    auto capture = form->takeRemoteFaceCapture();
    co_await camera.snapDialog(&window, form, QStringLiteral("37-add-form-capturing"));
    co_await std::move(capture);
    co_await camera.snapDialog(&window, form, QStringLiteral("38-add-form-with-face"));

    co_await form->addCustomer();
    co_await until([&] { return page->model()->customers().size() == 7; }, "the reload");
    co_await camera.snapDialog(&window, form, QStringLiteral("39-add-form-after-adding"));
    form->close();
}

const Registration customersRegistration{"30-customers", &customers};
const Registration addFormRegistration{"31-add-customer", &addForm};

} // namespace
} // namespace zemtal::tour
