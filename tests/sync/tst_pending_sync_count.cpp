// How many journal entries a terminal still lacks.
#include "core/journal/pending_sync_count.h"
#include "test_main.h"

#include <QTest>

using namespace zemtal;

using SignedBy = QList<QList<std::int64_t>>; // each entry's syncedDevices

class TestPendingSyncCount : public QObject {
    Q_OBJECT

private slots:
    void countsEntriesTheTerminalHasNotSigned_data();
    void countsEntriesTheTerminalHasNotSigned();
};

void TestPendingSyncCount::countsEntriesTheTerminalHasNotSigned_data() {
    QTest::addColumn<SignedBy>("signedBy");
    QTest::addColumn<qint64>("terminal");
    QTest::addColumn<qsizetype>("expected");

    QTest::newRow("no entries") << SignedBy{} << qint64(7) << qsizetype(0);
    QTest::newRow("signed by nobody") << SignedBy{{}, {}} << qint64(7) << qsizetype(2);
    QTest::newRow("own id once") << SignedBy{{7}} << qint64(7) << qsizetype(0);
    QTest::newRow("own id twice") << SignedBy{{3, 7, 7}} << qint64(7) << qsizetype(0);
    QTest::newRow("only unknown terminals") << SignedBy{{99, 100}} << qint64(7) << qsizetype(1);
    QTest::newRow("one of three lists terminal 7")
        << SignedBy{{1}, {1, 7}, {}} << qint64(7) << qsizetype(2);
    QTest::newRow("terminal listed in none of three")
        << SignedBy{{1}, {1, 7}, {}} << qint64(4) << qsizetype(3);
    QTest::newRow("ids at the ends of the range")
        << SignedBy{{std::numeric_limits<std::int64_t>::min()}, {-1}}
        << std::numeric_limits<qint64>::min() << qsizetype(1);
}

void TestPendingSyncCount::countsEntriesTheTerminalHasNotSigned() {
    QFETCH(SignedBy, signedBy);
    QFETCH(qint64, terminal);
    QFETCH(qsizetype, expected);
    QList<SyncRegister> registers;
    for (const auto &devices : signedBy)
        registers.append({SyncAction::Add, devices, QStringLiteral("12"), QStringLiteral("Ana")});

    QCOMPARE(countPendingSyncRegisters(registers, terminal), expected);
}

ZEMTAL_TEST_GUILESS_MAIN(TestPendingSyncCount)
#include "tst_pending_sync_count.moc"
