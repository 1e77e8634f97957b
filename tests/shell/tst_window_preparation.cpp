#include "screens/my_app.h"
#include "test_main.h"

#include <QCoroTask>
#include <QTest>

using namespace zemtal;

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

    void windowGoneBeforePreparationEndsItQuietly() {
        auto *window = new MyApp;
        auto task = prepareWindow(window);
        delete window;
        QCoro::waitFor(std::move(task));
    }
};

ZEMTAL_TEST_MAIN(TestWindowPreparation)
#include "tst_window_preparation.moc"
