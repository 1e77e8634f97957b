#include "core/customers/unsettled_changes.h"
#include "core/journal/change_delivery.h"
#include "core/journal/change_history.h"
#include "core/journal/journal_events.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zemtal;

namespace {

using State = ChangeReach::State;

const Device entrada{1, QStringLiteral("127.0.0.11"), QStringLiteral("Entrada")};
const Device salida{2, QStringLiteral("127.0.0.12"), QStringLiteral("Salida")};
const QList<Device> both{entrada, salida};

SyncRegister change(SyncAction action, QList<std::int64_t> signers = {}) {
    return {action, std::move(signers), QStringLiteral("0042"), QStringLiteral("Ana")};
}

SyncHandOver handOver(qsizetype index, const Device &terminal, bool superseded = false) {
    return {index, terminal.id, superseded, QDateTime::currentDateTimeUtc()};
}

SyncRefusal refusal(const Device &terminal, SyncAction action) {
    return {terminal, change(action),
            ValidatorAnswer::answered(404, QStringLiteral("Customer not found"))};
}

// "Entrada delivered, Salida pending", for each change, oldest first.
QStringList statesOf(const ChangeHistory &history, const QList<SyncRegister> &journal,
                     const QList<SyncRefusal> &refusals) {
    static const QHash<State, QString> names{{State::Delivered, "delivered"},
                                             {State::Pending, "pending"},
                                             {State::Refused, "refused"},
                                             {State::Dropped, "dropped"},
                                             {State::Superseded, "superseded"}};
    const std::deque<HistoryEntry> &entries = history.entries().entries();
    const QList<QList<ChangeReach>> deliveries =
        deliveriesOf(entries, owedBy(journal, both, refusals), {});
    QStringList states;
    for (qsizetype index = 0; index < deliveries.size(); ++index) {
        QStringList terminals;
        if (entries.at(index).notMade)
            terminals.append(QStringLiteral("not made"));
        for (const ChangeReach &terminal : deliveries.at(index))
            terminals.append(terminal.terminalName + QLatin1Char(' ') +
                             names.value(terminal.state));
        states.append(terminals.join(QStringLiteral(", ")));
    }
    return states;
}

// "everywhere Delete", "not yet Add: Salida", in the order told.
QStringList newsOf(const QSignalSpy &spy) {
    QStringList told;
    for (const QList<QVariant> &signal : spy) {
        for (const ChangeNews &news : signal.at(0).value<QList<ChangeNews>>()) {
            QString line =
                (news.kind == ChangeNews::Kind::Everywhere ? QStringLiteral("everywhere ")
                                                           : QStringLiteral("not yet ")) +
                QString::fromLatin1(syncActionText(news.change.action));
            QStringList held;
            for (const HeldTerminal &terminal : news.held)
                held.append(terminal.terminal.name + (terminal.refused ? " refused" : ""));
            if (!held.isEmpty())
                line += QStringLiteral(": ") + held.join(QStringLiteral(", "));
            told.append(line);
        }
    }
    return told;
}

} // namespace

// What the history makes of the runs' reports: each terminal's state of each change, and the
// news of a change that reached every terminal or not yet.
class TestChangeHistory : public QObject {
    Q_OBJECT
private slots:
    void runsReportWhereEachChangeReached_data();
    void runsReportWhereEachChangeReached();
    void aChangeNotMadeStaysAlarmingUntilSeen();
};

void TestChangeHistory::runsReportWhereEachChangeReached_data() {
    QTest::addColumn<QList<SyncAction>>("made");
    QTest::addColumn<SyncRunReport>("report");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QList<SyncRegister>>("journal"); // after the runs
    QTest::addColumn<QList<SyncRefusal>>("refusals");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("news");

    const QList<SyncAction> added{SyncAction::Add};
    QTest::newRow("delivered to both")
        << added
        << SyncRunReport{.registers = {change(SyncAction::Add, {1, 2})},
                         .terminals = both,
                         .handOvers = {handOver(0, entrada), handOver(0, salida)}}
        << 1 << QList<SyncRegister>{} << QList<SyncRefusal>{}
        << QStringList{"Entrada delivered, Salida delivered"} << QStringList{"everywhere Add"};
    QTest::newRow("before any run, pending on both")
        << added << SyncRunReport{.terminals = both} << 1
        << QList<SyncRegister>{change(SyncAction::Add)} << QList<SyncRefusal>{}
        << QStringList{"Entrada pending, Salida pending"} << QStringList{};
    QTest::newRow("one left behind, told once over two runs")
        << added
        << SyncRunReport{.registers = {change(SyncAction::Add, {1})},
                         .leftBehind = {{salida, change(SyncAction::Add),
                                         LeftBehind::Why::TerminalSilent}},
                         .terminals = both,
                         .handOvers = {handOver(0, entrada)}}
        << 2 << QList<SyncRegister>{change(SyncAction::Add, {1})} << QList<SyncRefusal>{}
        << QStringList{"Entrada delivered, Salida pending"} << QStringList{"not yet Add: Salida"};
    const SyncRunReport refused{.registers = {change(SyncAction::Add, {1})},
                                .refusals = {refusal(salida, SyncAction::Add)},
                                .terminals = both,
                                .handOvers = {handOver(0, entrada)}};
    QTest::newRow("refused by one")
        << added << refused << 2 << QList<SyncRegister>{change(SyncAction::Add, {1})}
        << QList<SyncRefusal>{refusal(salida, SyncAction::Add)}
        << QStringList{"Entrada delivered, Salida refused"}
        << QStringList{"not yet Add: Salida refused"};
    QTest::newRow("refused, then dropped for that terminal")
        << added << refused << 1 << QList<SyncRegister>{} << QList<SyncRefusal>{}
        << QStringList{"Entrada delivered, Salida dropped"}
        << QStringList{"not yet Add: Salida refused"};
    QTest::newRow("an earlier change superseded on one terminal")
        << QList<SyncAction>{SyncAction::Add, SyncAction::Delete}
        << SyncRunReport{.registers = {change(SyncAction::Add, {1, 2}),
                                       change(SyncAction::Delete, {1, 2})},
                         .terminals = both,
                         .handOvers = {handOver(0, entrada), handOver(0, salida, true),
                                       handOver(1, entrada), handOver(1, salida)}}
        << 1 << QList<SyncRegister>{} << QList<SyncRefusal>{}
        << QStringList{"Entrada delivered, Salida superseded",
                       "Entrada delivered, Salida delivered"}
        << QStringList{"everywhere Delete"};
    QTest::newRow("the journal's changes are the customer's latest")
        << QList<SyncAction>{SyncAction::Add, SyncAction::Delete}
        << SyncRunReport{.registers = {change(SyncAction::Add, {1, 2})},
                         .terminals = both,
                         .handOvers = {handOver(0, entrada), handOver(0, salida)}}
        << 1 << QList<SyncRegister>{change(SyncAction::Delete)} << QList<SyncRefusal>{}
        << QStringList{"Entrada delivered, Salida delivered", "Entrada pending, Salida pending"}
        << QStringList{"everywhere Add"};
}

void TestChangeHistory::runsReportWhereEachChangeReached() {
    QFETCH(QList<SyncAction>, made);
    QFETCH(SyncRunReport, report);
    QFETCH(int, runs);
    QFETCH(QList<SyncRegister>, journal);
    QFETCH(QList<SyncRefusal>, refusals);
    QFETCH(QStringList, states);
    QFETCH(QStringList, news);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.jsonl"));
    {
        ChangeHistory history;
        const QSignalSpy told(&history, &ChangeHistory::news);
        history.open(path);
        for (const SyncAction action : made) // journalled before the file is read: kept
            emit JournalEvents::instance().changeJournalled(change(action));
        QTRY_VERIFY(history.loaded());
        for (int run = 0; run < runs; ++run)
            emit SyncRun::instance().finished(report);
        QCOMPARE(statesOf(history, journal, refusals), states);
        QCOMPARE(newsOf(told), news);
    }
    // What the runs did is in the file.
    ChangeHistory again;
    again.open(path);
    QTRY_VERIFY(again.loaded());
    QCOMPARE(again.damagedLines(), 0);
    QCOMPARE(statesOf(again, journal, refusals), states);
}

void TestChangeHistory::aChangeNotMadeStaysAlarmingUntilSeen() {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.jsonl"));
    const UnsettledChange deletion{SyncAction::Delete, QStringLiteral("0042"),
                                   QStringLiteral("Ana"),
                                   QDateTime::currentDateTimeUtc().addSecs(-60)};
    QString id;
    {
        ChangeHistory history;
        history.open(path);
        QTRY_VERIFY(history.loaded());
        emit UnsettledChanges::instance().changeNotMade(deletion);
        QCOMPARE(statesOf(history, {}, {}), QStringList{"not made"});
        const HistoryEntry &entry = history.entries().entries().back();
        QVERIFY(!entry.seen);
        QCOMPARE(entry.at, deletion.writtenAt);
        id = entry.id;
    }
    ChangeHistory again;
    again.open(path);
    QTRY_VERIFY(again.loaded());
    QVERIFY(!again.entries().find(id)->seen); // not seen yet after a restart either
    again.markSeen(id);
    QVERIFY(again.entries().find(id)->seen);
    again.waitForWritten();
    ChangeHistory later;
    later.open(path);
    QTRY_VERIFY(later.loaded());
    QVERIFY(later.entries().find(id)->seen);
}

ZEMTAL_TEST_GUILESS_MAIN(TestChangeHistory)
#include "tst_change_history.moc"
