#include "core/journal/change_history_file.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace zemtal;

namespace {

using Kind = ChangeHistoryLine::Kind;

QByteArray changeText(const char *id, const char *userId = "7") {
    return QByteArray(R"({"kind":"change","change":")") + id +
           R"(","at":"2027-01-04T09:15:00.000Z","action":"Add","userId":")" + userId +
           R"(","userName":"Ana","account":"recepcion"})" + '\n';
}

QByteArray deliveredText(const char *id, int terminal) {
    return QByteArray(R"({"kind":"delivered","change":")") + id +
           R"(","at":"2027-01-04T09:16:00.000Z","terminalId":)" + QByteArray::number(terminal) +
           R"(,"terminalName":"Salida"})" + '\n';
}

ChangeHistoryLine changeLine(const QString &id) {
    return {
        .kind = Kind::Change,
        .change = id,
        .at = QDateTime::fromString(QStringLiteral("2027-01-04T09:15:00.000Z"), Qt::ISODateWithMs),
        .action = SyncAction::Delete,
        .userId = QStringLiteral("0042"),
        .userName = QStringLiteral("José \"Pepe\" Núñez"),
        .account = QStringLiteral("recepcion")};
}

void write(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList idsOf(const HistoryEntries &entries) {
    QStringList ids;
    for (const HistoryEntry &entry : entries.entries())
        ids.append(entry.id);
    return ids;
}

} // namespace

// hikvision/history.jsonl as the panel finds it: written by itself, cut short by a crash,
// damaged by hand or by a disk, turned over at its bound.
class TestChangeHistoryFile : public QObject {
    Q_OBJECT
private slots:
    void readingSkipsAndCountsWhatIsDamaged_data();
    void readingSkipsAndCountsWhatIsDamaged();
    void appendedLinesReadBackAsWritten();
    void aLineCutShortLeavesTheNextOnALineOfItsOwn();
    void turningOverKeepsOneOlderFile();
};

void TestChangeHistoryFile::readingSkipsAndCountsWhatIsDamaged_data() {
    QTest::addColumn<QByteArray>("older");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("damaged");
    QTest::addColumn<bool>("keptAside");

    const QByteArray two = changeText("c1") + changeText("c2");
    QTest::newRow("no file") << QByteArray() << QByteArray() << QStringList() << 0 << false;
    QTest::newRow("whole lines") << QByteArray() << two << QStringList{"c1", "c2"} << 0 << false;
    QTest::newRow("blank lines are no damage") << QByteArray() << "\n" + changeText("c1") + "\r\n\n"
                                               << QStringList{"c1"} << 0 << false;
    QTest::newRow("a line that is no JSON")
        << QByteArray() << changeText("c1") + "{\"kind\":\n" + changeText("c2")
        << QStringList{"c1", "c2"} << 1 << false;
    QTest::newRow("a member of the wrong type")
        << QByteArray()
        << changeText("c1").replace(R"("userId":"7")", R"("userId":7)") + changeText("c2")
        << QStringList{"c2"} << 1 << false;
    QTest::newRow("a kind of line unknown")
        << QByteArray()
        << changeText("c1") + R"({"kind":"erased","change":"c1","at":"2027-01-04T09:15:00.000Z"})"
                              "\n"
        << QStringList{"c1"} << 1 << false;
    QTest::newRow("a line cut short by a crash")
        << QByteArray() << two + changeText("c3").left(40) << QStringList{"c1", "c2"} << 1 << false;
    QTest::newRow("a line far too long")
        << QByteArray() << changeText("c1") + QByteArray(200'000, 'x') + "\n" + changeText("c2")
        << QStringList{"c1", "c2"} << 1 << false;
    QTest::newRow("nested deep") << QByteArray() << QByteArray(5000, '[') + "\n" + changeText("c1")
                                 << QStringList{"c1"} << 1 << false;
    QTest::newRow("no line readable: kept aside")
        << QByteArray() << QByteArray("\x01\x02 garbage\nmore garbage\n") << QStringList() << 2
        << true;
    QTest::newRow("the older file first, the file's lines on its changes")
        << changeText("c1") << changeText("c2") + deliveredText("c1", 2) << QStringList{"c1", "c2"}
        << 0 << false;
    QTest::newRow("a change's id repeated counts once")
        << QByteArray() << changeText("c1") + changeText("c1", "8") << QStringList{"c1"} << 0
        << false;
}

void TestChangeHistoryFile::readingSkipsAndCountsWhatIsDamaged() {
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, ids);
    QFETCH(int, damaged);
    QFETCH(bool, keptAside);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.jsonl"));
    if (!older.isEmpty())
        write(path + QStringLiteral(".1"), older);
    if (!content.isEmpty())
        write(path, content);

    ChangeHistoryFile file(path);
    const HistoryRead read = file.read();
    QCOMPARE(idsOf(read.entries), ids);
    QCOMPARE(read.damagedLines, damaged);
    QVERIFY(!read.unreadable);
    QCOMPARE(!read.keptAside.isEmpty(), keptAside);
    if (keptAside) {
        QCOMPARE(contentOf(read.keptAside), content); // kept as it was, for recovery
        QVERIFY(!QFile::exists(path));
    }
    if (ids.contains(QStringLiteral("c1")) && !older.isEmpty()) {
        const TerminalOutcome *outcome = read.entries.find(QStringLiteral("c1"))->outcomeFor(2);
        QVERIFY(outcome && outcome->kind == Kind::Delivered);
    }
    // Whatever was found, the history goes on in the file.
    QVERIFY(file.append({changeLine(QStringLiteral("c9"))}));
    QCOMPARE(idsOf(ChangeHistoryFile(path).read().entries), ids + QStringList{"c9"});
}

void TestChangeHistoryFile::appendedLinesReadBackAsWritten() {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("hikvision/history.jsonl"));
    const ChangeHistoryLine made = changeLine(QStringLiteral("c1"));
    ChangeHistoryLine notMade = changeLine(QStringLiteral("c2"));
    notMade.kind = Kind::NotMade;
    const ChangeHistoryLine refused{.kind = Kind::Refused,
                                    .change = QStringLiteral("c1"),
                                    .at = made.at.addSecs(60),
                                    .terminalId = 2,
                                    .terminalName = QStringLiteral("Salida"),
                                    .status = 404,
                                    .reason = QStringLiteral("Customer not found")};
    const ChangeHistoryLine seen{
        .kind = Kind::Seen, .change = QStringLiteral("c2"), .at = made.at.addSecs(90)};
    ChangeHistoryFile file(path);
    QVERIFY(file.append({made, notMade}));
    QVERIFY(file.append({refused, seen}));

    const QList<QByteArray> lines = contentOf(path).split('\n');
    QCOMPARE(lines.size(), 5); // four, each ended
    for (const QByteArray &line : lines.first(4))
        QVERIFY(line.startsWith(R"({"kind":)"));
    QCOMPARE(ChangeHistoryLine::fromJson(nlohmann::json::parse(lines.at(2).toStdString())),
             refused);

    const HistoryRead read = ChangeHistoryFile(path).read();
    QCOMPARE(read.damagedLines, 0);
    const HistoryEntry *first = read.entries.find(QStringLiteral("c1"));
    QVERIFY(first);
    QCOMPARE(first->userName, made.userName);
    QCOMPARE(first->at, made.at);
    QCOMPARE(first->outcomes.size(), 1);
    QCOMPARE(first->outcomes.first().reason, refused.reason);
    QVERIFY(!first->settledFor(2)); // refused: still owed
    const HistoryEntry *second = read.entries.find(QStringLiteral("c2"));
    QVERIFY(second && second->notMade && second->seen);
}

void TestChangeHistoryFile::aLineCutShortLeavesTheNextOnALineOfItsOwn() {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.jsonl"));
    write(path, changeText("c1") + changeText("c2").left(30));
    ChangeHistoryFile file(path);
    QCOMPARE(file.read().damagedLines, 1);
    QVERIFY(file.append({changeLine(QStringLiteral("c3"))}));
    const HistoryRead read = ChangeHistoryFile(path).read();
    QCOMPARE(idsOf(read.entries), (QStringList{"c1", "c3"}));
    QCOMPARE(read.damagedLines, 1);
}

void TestChangeHistoryFile::turningOverKeepsOneOlderFile() {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.jsonl"));
    const qint64 lineBytes = changeLine(QStringLiteral("c00")).toJson().dump().size() + 1;
    constexpr int linesPerFile = 4;
    ChangeHistoryFile file(path, {.rotateAt = linesPerFile * lineBytes, .changesKept = 500});
    QStringList written;
    for (int number = 0; number < 8 * linesPerFile; ++number) {
        written.append(QStringLiteral("c%1").arg(number, 2, 10, QLatin1Char('0')));
        QVERIFY(file.append({changeLine(written.last())}));
    }
    QVERIFY(!QFile::exists(path + QStringLiteral(".2")));
    for (const QString &kept : {path, path + QStringLiteral(".1")})
        QCOMPARE(QFileInfo(kept).size(), linesPerFile * lineBytes);
    // The newest changes, oldest first across both files.
    QCOMPARE(idsOf(ChangeHistoryFile(path).read().entries), written.mid(6 * linesPerFile));
    // Read alone, only the last changes are kept.
    QCOMPARE(idsOf(ChangeHistoryFile(path, {.changesKept = 3}).read().entries),
             written.mid(written.size() - 3));
}

ZEMTAL_TEST_GUILESS_MAIN(TestChangeHistoryFile)
#include "tst_change_history_file.moc"
