#include "core/validator/app_state.h"
#include "core/validator/loading_hold.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace zemtal;

class TestAppState : public QObject {
    Q_OBJECT
private slots:
    void newValueNotifiesEveryListenerInRegistrationOrder() {
        ObservableFlag flag;
        QStringList calls;
        connect(&flag, &ObservableFlag::changed, this,
                [&](bool v) { calls << QStringLiteral("a%1").arg(v); });
        connect(&flag, &ObservableFlag::changed, this,
                [&](bool v) { calls << QStringLiteral("b%1").arg(v); });
        flag.set(true);
        QCOMPARE(calls, QStringList({"a1", "b1"}));
        QVERIFY(flag.value());
        flag.set(false);
        QCOMPARE(calls, QStringList({"a1", "b1", "a0", "b0"}));
    }

    void sameValueNotifiesNobody() {
        ObservableFlag flag;
        int calls = 0;
        connect(&flag, &ObservableFlag::changed, this, [&] { ++calls; });
        flag.set(false);
        QCOMPARE(calls, 0);
        flag.set(true);
        flag.set(true);
        QCOMPARE(calls, 1);
    }

    void unregisteredListenerHearsNothing() {
        ObservableFlag flag;
        int calls = 0;
        const auto connection = connect(&flag, &ObservableFlag::changed, this, [&] { ++calls; });
        disconnect(connection);
        flag.set(true);
        QCOMPARE(calls, 0);
    }

    // An update that restarts the validator: the start's hold ends inside the update's.
    void loadingLastsUntilTheLastHoldEnds() {
        QSignalSpy changes(&appState().isLoading, &ObservableFlag::changed);
        std::optional<LoadingHold> update;
        update.emplace();
        QVERIFY(appState().isLoading.value());
        {
            const LoadingHold start;
            QVERIFY(appState().isLoading.value());
        }
        QVERIFY(appState().isLoading.value());
        update.reset();
        QVERIFY(!appState().isLoading.value());
        QCOMPARE(changes.size(), 2); // raised once, lowered once
    }

    void applicationFlagsStartFalseAndAreOneInstance() {
        QVERIFY(!appState().isLoading.value());
        QVERIFY(!appState().isActive.value());
        QCOMPARE(&appState(), &appState());
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestAppState)
#include "tst_app_state.moc"
