#include "core/support/fifo_gate.h"
#include "test_main.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>

using namespace zemtal;

namespace {

// Holds the gate for a while, recording when it went in and out.
QCoro::Task<> occupy(FifoGate &gate, QStringList &log, QString name, int holdMs) {
    auto pass = co_await gate.enter();
    log << name + QStringLiteral(" in");
    co_await QCoro::sleepFor(std::chrono::milliseconds(holdMs));
    log << name + QStringLiteral(" out");
}

QCoro::Task<> failInside(FifoGate &gate) {
    auto pass = co_await gate.enter();
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("boom");
}

QCoro::Task<bool> failThenEnterAgain(FifoGate &gate) {
    try {
        co_await failInside(gate);
    } catch (const std::runtime_error &) {
    }
    auto pass = co_await gate.enter();
    co_return gate.busy();
}

QCoro::Task<> all(FifoGate &gate, QStringList &log) {
    auto a = occupy(gate, log, QStringLiteral("a"), 30);
    auto b = occupy(gate, log, QStringLiteral("b"), 0);
    auto c = occupy(gate, log, QStringLiteral("c"), 10);
    co_await a;
    co_await b;
    co_await c;
}

} // namespace

class TestFifoGate : public QObject {
    Q_OBJECT
private slots:
    void sequencesGoThroughOneAtATimeInArrivalOrder() {
        FifoGate gate;
        QStringList log;
        QCoro::waitFor(all(gate, log));
        QCOMPARE(log, QStringList({"a in", "a out", "b in", "b out", "c in", "c out"}));
        QVERIFY(!gate.busy());
    }

    void gateIsFreeAgainAfterAnExceptionLeavesTheSequence() {
        FifoGate gate;
        QVERIFY(QCoro::waitFor(failThenEnterAgain(gate)));
        QVERIFY(!gate.busy());
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestFifoGate)
#include "tst_fifo_gate.moc"
