#include "core/platform/hold_count.h"
#include "test_main.h"

#include <QTest>

#include <optional>

using namespace zemtal;

class TestHoldCount : public QObject {
    Q_OBJECT
private slots:
    // What the overlay and the window's closing rely on: the first taken and the last dropped
    // are told apart from those in between.
    void hooksSeeTheCountAfterEachChange() {
        QList<int> taken;
        QList<int> dropped;
        HoldCount count([&](int now) { taken << now; }, [&](int now) { dropped << now; });
        {
            const HoldCount::Hold outer(count);
            std::optional<HoldCount::Hold> inner;
            inner.emplace(count);
            QCOMPARE(count.count(), 2);
            inner.reset();
            QVERIFY(count.any());
        }
        QVERIFY(!count.any());
        QCOMPARE(taken, QList<int>({1, 2}));
        QCOMPARE(dropped, QList<int>({1, 0}));
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestHoldCount)
#include "tst_hold_count.moc"
