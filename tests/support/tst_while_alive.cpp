#include "core/support/while_alive.h"
#include "test_main.h"

#include <QCoroTimer>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace zemtal;

namespace {

QCoro::Task<int> answerLater(int value) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    co_return value;
}

QCoro::Task<int> failLater() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    throw std::runtime_error("boom");
}

// Whether the awaiting coroutine sees the task's exception (waitFor can't: it would not return).
QCoro::Task<bool> failureComesThrough(const QObject *context) {
    try {
        co_await whileAlive(context, failLater());
    } catch (const std::runtime_error &) {
        co_return true;
    }
    co_return false;
}

} // namespace

class TestWhileAlive : public QObject {
    Q_OBJECT
private slots:
    void resultReachesAnObjectThatStillExists() {
        QObject context;
        QCOMPARE(QCoro::waitFor(whileAlive(&context, answerLater(7))), std::optional<int>(7));
    }

    // The page the user left: the work ends, and its result reaches nobody.
    void nothingWhenTheObjectWasDestroyedWhileAwaiting() {
        auto context = std::make_unique<QObject>();
        QCoro::Task<std::optional<int>> task = whileAlive(context.get(), answerLater(7));
        context.reset();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    void theTasksExceptionComesThrough() {
        QObject context;
        QVERIFY(QCoro::waitFor(failureComesThrough(&context)));
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestWhileAlive)
#include "tst_while_alive.moc"
