// Runs on three offscreen screens (three_screens.json): a wide one, where the window keeps
// its size, and two small ones, where it must be fitted.

#include "screens/my_app.h"
#include "test_main.h"
#include "ui/toast.h"
#include "ui/toast_bar.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QScreen>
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
        QVERIFY2(screen, "run with three_screens.json");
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

    void windowGoneBeforePreparationEndsItQuietly() {
        auto *window = new MyApp;
        auto task = prepareWindow(window);
        delete window;
        QCoro::waitFor(std::move(task));
    }
};

ZEMTAL_TEST_MAIN(TestWindowPreparation)
#include "tst_window_preparation.moc"
