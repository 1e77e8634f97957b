// The main window by keyboard alone: Tab reaches every control, Enter or Space activates it,
// and only a focus that came from the keyboard shows.

#include "running_validator_mark.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_port.h"

#include "gui/customers/users_screen.h"
#include "gui/shell/header.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/my_app.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace zemtal;
using namespace zemtal::test;

namespace {

QString focusName() {
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

// The names of the widgets that Tab visits, from the one with the focus (or the first),
// until it comes round again.
QStringList tabCycle(QWidget &window) {
    QStringList names;
    if (QApplication::focusWidget())
        names.append(focusName());
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                        Qt::Key_Tab);
        if (!names.isEmpty() && focusName() == names.first())
            break;
        names.append(focusName());
    }
    return names;
}

QWidget *focusTo(QWidget &window, const QString &name) {
    for (int step = 0; step < 40 && focusName() != name; ++step)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                        Qt::Key_Tab);
    return QApplication::focusWidget();
}

const QStringList headerControls = {"nav:Panel de control", "nav:Clientes", "nav:Sincronizar",
                                    "optionsButton"};

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    std::unique_ptr<MyApp> window;

private slots:
    void init() {
        useOwnValidatorPort(); // nothing answers: the pages load nothing
        ValidatorLife::instance().enter(ValidatorState::Stopped);
        home = std::make_unique<TestHome>();
        window = std::make_unique<MyApp>();
        window->resize(1000, 815);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup() {
        window.reset();
        home.reset();
        ValidatorLife::instance().enter(ValidatorState::Stopped);
    }

    void tabReachesEveryControlInOrder() {
        // The page itself scrolls by the arrow keys.
        const QStringList home = headerControls + QStringList{"homeScreen", "powerButton",
                                                              "viewButton:Vista de Administradores",
                                                              "viewButton:Vista de Clientes"};
        QCOMPARE(tabCycle(*window), home);

        const RunningValidatorMark running; // the add button is enabled
        window->mainScreen()->onItemSelected(Page::Customers);
        auto *page = qobject_cast<UsersScreen *>(window->mainScreen()->currentPage());
        QVERIFY(page);
        QTRY_VERIFY(!page->loadingUsers()); // the search field shows
        focusTo(*window, "nav:Panel de control");
        const QStringList cycle = tabCycle(*window);
        QCOMPARE(cycle.mid(0, 4), headerControls);
        // The search field comes first: it is where the page's work begins.
        const qsizetype search = cycle.indexOf("searchField");
        QVERIFY2(search >= 0 && cycle.indexOf("newCustomerButton") > search,
                 qPrintable(cycle.join(", ")));
    }

    void enterAndSpaceActivate_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<Page>("page");
        QTest::newRow("Enter on Clientes")
            << "nav:Clientes" << int(Qt::Key_Return) << Page::Customers;
        QTest::newRow("keypad Enter on Sincronizar")
            << "nav:Sincronizar" << int(Qt::Key_Enter) << Page::Sync;
        QTest::newRow("Space on Clientes")
            << "nav:Clientes" << int(Qt::Key_Space) << Page::Customers;
    }
    void enterAndSpaceActivate() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(Page, page);
        QWidget *entry = focusTo(*window, control);
        QCOMPARE(focusName(), control);
        QTest::keyClick(entry, Qt::Key(key));
        QCOMPARE(window->mainScreen()->selectedPage(), page);
    }

    void buttonsActivateByKeyButNeverTakeFocusByClick() {
        ToastRecorder toasts;
        QWidget *view = focusTo(*window, "viewButton:Vista de Clientes");
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(toasts.messages(), QStringList(2, "El validador está inactivo"));

        // A click runs it, and leaves the focus where it was: a Space after it presses nothing.
        window->setFocus();
        toasts.clear();
        QTest::mouseClick(view, Qt::LeftButton);
        QCOMPARE(toasts.messages(), QStringList{"El validador está inactivo"});
        QVERIFY(QApplication::focusWidget() != view);

        // Space on the options button opens its menu.
        QWidget *options = focusTo(*window, "optionsButton");
        QTest::keyClick(options, Qt::Key_Space);
        QTRY_VERIFY(window->findChild<QMenu *>("optionsMenu"));
        QTRY_VERIFY(window->findChild<QMenu *>("optionsMenu")->isVisible());
        window->findChild<QMenu *>("optionsMenu")->close();
    }

    void focusRingShowsOnlyAfterTab() {
        QWidget *entry = window->findChild<QWidget *>("nav:Clientes");
        const QImage plain = entry->grab().toImage();
        entry->setFocus(Qt::OtherFocusReason);
        QCOMPARE(entry->grab().toImage(), plain);
        entry->clearFocus();
        focusTo(*window, "nav:Clientes");
        QVERIFY(entry->grab().toImage() != plain);
        QTest::keyClick(entry, Qt::Key_Tab); // on to the next: its ring is gone
        QCOMPARE(entry->grab().toImage(), plain);
    }
};

ZEMTAL_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
