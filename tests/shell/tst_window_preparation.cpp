// Runs on the offscreen screens of gym_screens.json: a wide one, where the window keeps its
// size, and small or scaled ones (their logical size, less the taskbar), where it and its
// dialogs must be fitted.

#include "gui/customers/add_user_form.h"
#include "gui/customers/delete_customer_dialog.h"
#include "gui/kit/toast.h"
#include "gui/kit/toast_bar.h"
#include "gui/shell/my_app.h"
#include "test_home.h"
#include "test_main.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

using namespace zemtal;

namespace {

QScreen *screenNamed(const QString &name) {
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

} // namespace

class TestWindowPreparation : public QObject {
    Q_OBJECT
    // The window reads its work directory: never the real Documents folder.
    test::TestHome _home;
private slots:
    void oddStartingStatesEndNormalAtTheGivenSizeWithTheTitle_data() {
        QTest::addColumn<Qt::WindowStates>("initial");
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized);
        QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen);
        QTest::newRow("maximised and minimised")
            << Qt::WindowStates(Qt::WindowMaximized | Qt::WindowMinimized);
    }

    void oddStartingStatesEndNormalAtTheGivenSizeWithTheTitle() {
        QFETCH(Qt::WindowStates, initial);
        MyApp window;
        window.setWindowState(initial);
        QCoro::waitFor(prepareWindow(&window));
        QCOMPARE(window.windowState(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(window.size(), QSize(1000, 815));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zemtal Access Control"));
        QVERIFY(window.isVisible());
        QVERIFY(window.windowType() != Qt::Tool);
        QCOMPARE(window.palette().color(QPalette::Window), QColor(0, 0, 0, 0));
    }

    void windowFitsTheScreenItOpensOn_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QSize>("size");
        // The platform's offscreen frame is 2 pixels wide on every side.
        QTest::newRow("1920 x 1080: as designed") << "wide" << QSize(1000, 815);
        QTest::newRow("1280 x 720 (1920 x 1080 at 150 %)") << "laptop at 150 %" << QSize(1000, 716);
        QTest::newRow("1366 x 768") << "old" << QSize(1000, 764);
    }

    void windowFitsTheScreenItOpensOn() {
        QFETCH(QString, screenName);
        QFETCH(QSize, size);
        QScreen *screen = screenNamed(screenName);
        QVERIFY2(screen, "run with gym_screens.json");
        MyApp window;
        // Where a platform cascades a new window: below the top, off the left edge.
        const QPoint placed = screen->geometry().topLeft() + QPoint(26, 26);
        window.move(placed);

        QCoro::waitFor(prepareWindow(&window));

        QCOMPARE(window.screen(), screen);
        QCOMPARE(window.size(), size);
        QVERIFY2(screen->availableGeometry().contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
        if (size == QSize(1000, 815)) // fits: left where the platform put it
            QCOMPARE(window.pos(), placed);
        QCOMPARE(window.windowState(), Qt::WindowStates(Qt::WindowNoState));

        // A notification shows inside the window, so on the screen.
        setToastHost(&window);
        toastTimings() = {std::chrono::milliseconds(1), std::chrono::seconds(30)};
        showErrorToast(&window, QStringLiteral("Error al iniciar el validador"));
        auto *bar = window.findChild<ToastBar *>();
        QVERIFY(bar);
        const auto barOnScreen = [bar] {
            return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        };
        QTRY_VERIFY(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).contains(barOnScreen()));
        QVERIFY(bar->isVisible());
        delete bar;
        setToastHost(nullptr);
        toastTimings() = {};
    }

    void dialogsFitTheWindowOnSmallScaledScreens_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("dialog");
        for (const char *screen : {"1366 x 768 at 125 %, taskbar aside",
                                   "1366 x 768 at 150 %, taskbar aside", "1366 x 655 at 150 %"})
            for (const char *dialog : {"add customer", "delete confirmation"})
                QTest::addRow("%s, %s", dialog, screen) << screen << dialog;
    }

    // Clipped by a small window, the add form's button went out of reach.
    void dialogsFitTheWindowOnSmallScaledScreens() {
        QFETCH(QString, screenName);
        QFETCH(QString, dialog);
        QScreen *screen = screenNamed(screenName);
        QVERIFY2(screen, "run with gym_screens.json");
        MyApp window;
        window.move(screen->geometry().topLeft() + QPoint(26, 26));
        QCoro::waitFor(prepareWindow(&window));
        BarrierDialog *opened = nullptr;
        if (dialog == QLatin1String("add customer"))
            opened = new AddUserForm(&window, {});
        else
            opened =
                new DeleteCustomerDialog({QStringLiteral("7"), QStringLiteral("Ana")}, &window);
        opened->open();
        QTRY_VERIFY(opened->isVisible());

        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QWidget *panel = opened->panel();
        QVERIFY(inside.contains(QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size())));
        if (auto *scroll = panel->findChild<QScrollArea *>()) {
            auto *add = panel->findChild<QPushButton *>(QStringLiteral("addCustomerButton"));
            scroll->ensureWidgetVisible(add);
            const QRect button(add->mapTo(panel, QPoint(0, 0)), add->size());
            QVERIFY2(panel->rect().contains(button), "the add button can't be scrolled to");
        }
        opened->close();
    }

    void windowGoneBeforePreparationEndsItQuietly() {
        auto *window = new MyApp;
        auto task = prepareWindow(window);
        delete window;
        QCoro::waitFor(std::move(task));
    }
};

ZEMTAL_TEST_MAIN(TestWindowPreparation)
#include "tst_window_preparation.moc"
