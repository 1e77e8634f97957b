// A shutdown or restart that would cut a customer change or an update short is asked to wait,
// for as long as the work lasts, and no longer.

#include "test_main.h"

#include "core/support/unfinished_work.h"
#include "gui/shell/shutdown_hold.h"

#include <QTest>
#include <QWidget>

#include <optional>

using namespace zemtal;

class TestShutdownHold : public QObject {
    Q_OBJECT
private slots:
    void systemWaitsWhileWorkIsUnfinished();
};

void TestShutdownHold::systemWaitsWhileWorkIsUnfinished() {
    QWidget window;
    std::optional<UnfinishedWork::Hold> change; // a customer change under way
    change.emplace();
    const ShutdownHold hold(&window);
    QVERIFY(hold.holding()); // work that began before the window

    {
        const UnfinishedWork::Hold update; // an update between its stop and its start
        change.reset();
        QVERIFY(hold.holding());
    }
    QVERIFY(!hold.holding());

    change.emplace();
    QVERIFY(hold.holding());
    change.reset();
    QVERIFY(!hold.holding());
}

ZEMTAL_TEST_MAIN(TestShutdownHold)
#include "tst_shutdown_hold.moc"
