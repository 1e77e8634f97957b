// The journal file: what reads as a journal, the exact text written, the queue operations
// against the configured terminals, and what happens to a journal that cannot be decoded.
#include "core/journal/journal_recovery.h"
#include "core/journal/sync_service.h"
#include "core/support/file_retry.h"
#include "held_file.h"
#include "record_lists.h"
#include "test_files.h"
#include "test_home.h"
#include "test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>

using namespace zemtal;

Q_DECLARE_METATYPE(zemtal::SyncRegister)
Q_DECLARE_METATYPE(zemtal::DropResult)
Q_DECLARE_METATYPE(std::optional<QList<int>>)

namespace {

const QString journalFile = QStringLiteral("hikvision/sync.json");

QByteArray compact(const QList<SyncRegister> &registers) {
    auto array = nlohmann::ordered_json::array();
    for (const auto &syncRegister : registers)
        array.push_back(syncRegister.toJson());
    return QByteArray::fromStdString(array.dump());
}

QList<SyncRegister> readAll() {
    return QCoro::waitFor(getSyncRegisters());
}

// The registers of a journal text, decoded in full without the service.
QList<SyncRegister> decodeInFull(const QByteArray &text) {
    QList<SyncRegister> registers;
    for (const auto &element : nlohmann::json::parse(text.cbegin(), text.cend()))
        registers.append(SyncRegister::fromJson(element));
    return registers;
}

void expectReport(const char *message) {
    QTest::ignoreMessage(QtWarningMsg, message);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
}

void configureTerminals(const test::TestHome &home, const QList<int> &ids) {
    QByteArray devices;
    for (const int id : ids) {
        if (!devices.isEmpty())
            devices += ',';
        devices +=
            QStringLiteral(R"({"id":%1,"ip":"127.0.0.%1","name":"Terminal %1"})").arg(id).toUtf8();
    }
    home.writeWorkFile(QStringLiteral("config.json"),
                       "{\"hikvisionDevices\":[" + devices + "],\"doors\":[]}");
}

Device terminal(int id) {
    return Device{id, QStringLiteral("127.0.0.%1").arg(id), {}};
}

QStringList keptDamagedFiles(const test::TestHome &home) {
    return QDir(home.workDirectory() + QStringLiteral("/hikvision"))
        .entryList({QStringLiteral("sync.json.damaged-*")}, QDir::Files | QDir::System,
                   QDir::Name); // System: a FIFO kept aside too
}

} // namespace

class TestSyncJournal : public QObject {
    Q_OBJECT
private slots:
    void readsOnlyWellFormedJournals_data();
    void readsOnlyWellFormedJournals();
    void missingJournalIsCreatedEmpty();
    void writesCompactMembersInOrderUtf8AsIs_data();
    void writesCompactMembersInOrderUtf8AsIs();
    void missingSignaturesAreWrittenBackAsEmptyArray();

    void addAppendsUnsignedRegisterAtTheEnd();
    void signAtSignsThatRegisterOnlyWhileItIsTheAppliedChange_data();
    void signAtSignsThatRegisterOnlyWhileItIsTheAppliedChange();
    void aTerminalsReceiptsAfterOneLeftUnsignedStayUnsigned();
    void dropSignsTheFirstRegisterOfTheChangeTheTerminalLacks_data();
    void dropSignsTheFirstRegisterOfTheChangeTheTerminalLacks();
    void removalRefusesWhenTerminalListIsUnreadable();
    void deleteSignedByAllRemovesThemWhereverTheyStand_data();
    void deleteSignedByAllRemovesThemWhereverTheyStand();

    void fileAlwaysHoldsTheWholeJournalThroughAnySequence();

    void aDamagedJournalKeepsItsWholeChangesPending_data();
    void aDamagedJournalKeepsItsWholeChangesPending();
    void signingADamagedJournalSignsOnlyItsRecoveredChanges();
    void aJournalThatIsNoRegularFileIsNotWaitedOnButKeptAside();
    void aJournalUnreadableForAMomentIsReadOnceItCanBe();
    void aJournalThatStaysUnreadableIsNeverSetAside();
    void removalNeverDropsWhatATerminalOfTheRunLacks_data();
    void removalNeverDropsWhatATerminalOfTheRunLacks();
};

void TestSyncJournal::readsOnlyWellFormedJournals_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected"); // the registers read, written back compactly
    QTest::addColumn<bool>("readable");

    const QByteArray two =
        R"([{"action":"Add","syncedDevices":[1,3],"userId":"1234","userName":"cliente"},)"
        R"({"action":"Delete","syncedDevices":[],"userId":"77","userName":"Otro"}])";
    QTest::newRow("valid") << two << two << true;
    QTest::newRow("empty array") << QByteArray("[]") << QByteArray("[]") << true;
    QTest::newRow("spaces and line breaks")
        << QByteArray("[\n  { \"action\" : \"Add\", \"syncedDevices\" : [ 2 ],\n"
                      "    \"userId\" : \"9\", \"userName\" : \"N\" }\n]\n")
        << QByteArray(R"([{"action":"Add","syncedDevices":[2],"userId":"9","userName":"N"}])")
        << true;
    QTest::newRow("missing syncedDevices")
        << QByteArray(R"([{"action":"Add","userId":"1","userName":"A"}])")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"A"}])")
        << true;
    QTest::newRow("null syncedDevices")
        << QByteArray(R"([{"action":"Add","syncedDevices":null,"userId":"1","userName":"A"}])")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"A"}])")
        << true;
    QTest::newRow("other members and order ignored; another action reads as a deletion")
        << QByteArray(R"([{"userName":"A","x":{"y":1},"userId":"1","syncedDevices":[-5,)"
                      R"(9223372036854775807],"action":"Borrar"}])")
        << QByteArray(R"([{"action":"Delete","syncedDevices":[-5,9223372036854775807],)"
                      R"("userId":"1","userName":"A"}])")
        << true;
    QTest::newRow("same id signed twice")
        << QByteArray(R"([{"action":"Add","syncedDevices":[4,4],"userId":"1","userName":"A"}])")
        << QByteArray(R"([{"action":"Add","syncedDevices":[4,4],"userId":"1","userName":"A"}])")
        << true;

    QTest::newRow("nesting of 16 levels")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"A","x":)" +
                      test::nestedArrays(14) + "}]")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"A"}])")
        << true;

    const QByteArray unreadable = "[]";
    QTest::newRow("nesting of 17 levels")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"A","x":)" +
                      test::nestedArrays(15) + "}]")
        << unreadable << false;
    QTest::newRow("syncedDevices nested 50,000 levels deep")
        << QByteArray(R"([{"action":"Add","syncedDevices":)" + test::nestedArrays(50'000) +
                      R"(,"userId":"1","userName":"A"}])")
        << unreadable << false;
    QTest::newRow("userId as number")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":1234,"userName":"A"}])")
        << unreadable << false;
    QTest::newRow("fraction in syncedDevices")
        << QByteArray(R"([{"action":"Add","syncedDevices":[1.0],"userId":"1","userName":"A"}])")
        << unreadable << false;
    QTest::newRow("exponent in syncedDevices")
        << QByteArray(R"([{"action":"Add","syncedDevices":[1e2],"userId":"1","userName":"A"}])")
        << unreadable << false;
    QTest::newRow("id beyond 64 bits")
        << QByteArray(R"([{"action":"Add","syncedDevices":[9223372036854775808],"userId":"1",)"
                      R"("userName":"A"}])")
        << unreadable << false;
    QTest::newRow("syncedDevices not an array")
        << QByteArray(R"([{"action":"Add","syncedDevices":3,"userId":"1","userName":"A"}])")
        << unreadable << false;
    QTest::newRow("missing userName")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"1"}])") << unreadable
        << false;
    QTest::newRow("null action")
        << QByteArray(R"([{"action":null,"syncedDevices":[],"userId":"1","userName":"A"}])")
        << unreadable << false;
    QTest::newRow("element not an object")
        << QByteArray(R"([["Add",[],"1","A"]])") << unreadable << false;
    QTest::newRow("top level not an array")
        << QByteArray(R"({"action":"Add","syncedDevices":[],"userId":"1","userName":"A"})")
        << unreadable << false;
    QTest::newRow("bad JSON") << QByteArray(R"([{"action":"Add",)") << unreadable << false;
    QTest::newRow("trailing garbage") << QByteArray("[] x") << unreadable << false;
    QTest::newRow("empty file") << QByteArray() << unreadable << false;
    QTest::newRow("invalid UTF-8")
        << QByteArray("[{\"action\":\"Add\",\"syncedDevices\":[],\"userId\":\"1\",\"userName\":"
                      "\"\xC3\x28\"}]")
        << unreadable << false;
}

void TestSyncJournal::readsOnlyWellFormedJournals() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    QFETCH(bool, readable);
    test::TestHome home;
    home.writeWorkFile(journalFile, content);
    if (!readable)
        expectReport("Error getting sync registers");

    QCOMPARE(compact(readAll()), expected);
    if (readable) {
        QCOMPARE(home.readWorkFile(journalFile), content); // reading never rewrites
    } else { // kept aside as it was, its whole registers (none here) left as the journal
        QCOMPARE(home.readWorkFile(journalFile), expected);
        QCOMPARE(keptDamagedFiles(home).size(), 1);
        QCOMPARE(home.readWorkFile("hikvision/" + keptDamagedFiles(home).first()), content);
    }
}

void TestSyncJournal::missingJournalIsCreatedEmpty() {
    test::TestHome home;
    QVERIFY(readAll().isEmpty());
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
}

void TestSyncJournal::writesCompactMembersInOrderUtf8AsIs_data() {
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << QStringLiteral("1234") << QStringLiteral("cliente")
                           << QByteArray(R"([{"action":"Add","syncedDevices":[1,3],)"
                                         R"("userId":"1234","userName":"cliente"}])");
    QTest::newRow("non-ASCII written as is")
        << QStringLiteral("ñ-7") << QStringLiteral("José Núñez 😀")
        << QByteArray(R"([{"action":"Add","syncedDevices":[1,3],"userId":"ñ-7",)"
                      R"("userName":"José Núñez 😀"}])");
    QTest::newRow("quotes, backslash, control character")
        << QStringLiteral("a\"b") << QStringLiteral("x\\y\nz")
        << QByteArray(R"([{"action":"Add","syncedDevices":[1,3],"userId":"a\"b",)"
                      R"("userName":"x\\y\nz"}])");
}

void TestSyncJournal::writesCompactMembersInOrderUtf8AsIs() {
    QFETCH(QString, userId);
    QFETCH(QString, userName);
    QFETCH(QByteArray, expected);
    test::TestHome home;

    QCoro::waitFor(addSyncRegister(SyncAction::Add, User{userId, userName}));
    const SyncRegister added = readAll().first();
    QVERIFY(QCoro::waitFor(signSyncRegisters({{0, terminal(1), added}, {0, terminal(3), added}}))
                .isEmpty());

    QCOMPARE(home.readWorkFile(journalFile), expected);
    QCOMPARE(compact(readAll()), expected);
}

void TestSyncJournal::missingSignaturesAreWrittenBackAsEmptyArray() {
    test::TestHome home;
    home.writeWorkFile(journalFile, R"([{"userId":"1","userName":"A","action":"Add"}])");
    QCoro::waitFor(addSyncRegister(SyncAction::Delete, User{"2", "B"}));
    QCOMPARE(home.readWorkFile(journalFile),
             QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"A"},)"
                        R"({"action":"Delete","syncedDevices":[],"userId":"2","userName":"B"}])"));
}

void TestSyncJournal::addAppendsUnsignedRegisterAtTheEnd() {
    test::TestHome home;
    home.writeWorkFile(journalFile,
                       R"([{"action":"Add","syncedDevices":[5],"userId":"1","userName":"A"}])");

    QCoro::waitFor(addSyncRegister(SyncAction::Delete, User{"2", "B"}));
    QCoro::waitFor(addSyncRegister(SyncAction::Add, User{"3", "C"}));

    QCOMPARE(home.readWorkFile(journalFile),
             QByteArray(R"([{"action":"Add","syncedDevices":[5],"userId":"1","userName":"A"},)"
                        R"({"action":"Delete","syncedDevices":[],"userId":"2","userName":"B"},)"
                        R"({"action":"Add","syncedDevices":[],"userId":"3","userName":"C"}])"));
}

void TestSyncJournal::signAtSignsThatRegisterOnlyWhileItIsTheAppliedChange_data() {
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<SyncRegister>("applied");
    QTest::addColumn<bool>("signs");

    // The journal: Add 1 A, Delete 2 B signed by 5, Add 3 C.
    QTest::newRow("first") << qsizetype(0) << SyncRegister{SyncAction::Add, {}, "1", "A"} << true;
    QTest::newRow("middle, whatever the copy's signatures")
        << qsizetype(1) << SyncRegister{SyncAction::Delete, {1, 2}, "2", "B"} << true;
    QTest::newRow("last") << qsizetype(2) << SyncRegister{SyncAction::Add, {}, "3", "C"} << true;
    QTest::newRow("another action")
        << qsizetype(1) << SyncRegister{SyncAction::Add, {}, "2", "B"} << false;
    QTest::newRow("another customer id")
        << qsizetype(1) << SyncRegister{SyncAction::Delete, {}, "3", "B"} << false;
    QTest::newRow("another name") << qsizetype(1) << SyncRegister{SyncAction::Delete, {}, "2", "b"}
                                  << false;
    QTest::newRow("beyond the end")
        << qsizetype(3) << SyncRegister{SyncAction::Add, {}, "3", "C"} << false;
    QTest::newRow("before the start")
        << qsizetype(-1) << SyncRegister{SyncAction::Add, {}, "1", "A"} << false;
}

void TestSyncJournal::signAtSignsThatRegisterOnlyWhileItIsTheAppliedChange() {
    QFETCH(qsizetype, index);
    QFETCH(SyncRegister, applied);
    QFETCH(bool, signs);
    test::TestHome home;
    QList<SyncRegister> journal{{SyncAction::Add, {}, "1", "A"},
                                {SyncAction::Delete, {5}, "2", "B"},
                                {SyncAction::Add, {}, "3", "C"}};
    home.writeWorkFile(journalFile, compact(journal));
    if (!signs)
        expectReport("Error signing sync register");

    const QList<SyncReceipt> receipts{{index, terminal(7), applied}};
    QCOMPARE(QCoro::waitFor(signSyncRegisters(receipts)).isEmpty(), signs);

    if (signs)
        journal[index].syncedDevices.append(7);
    QCOMPARE(home.readWorkFile(journalFile), compact(journal));
}

// Receipts signed in one store: a terminal never has a change signed after one it lacks.
void TestSyncJournal::aTerminalsReceiptsAfterOneLeftUnsignedStayUnsigned() {
    test::TestHome home;
    const QList<SyncRegister> journal{{SyncAction::Add, {}, "1", "A"},
                                      {SyncAction::Add, {}, "2", "B"},
                                      {SyncAction::Delete, {}, "3", "C"}};
    home.writeWorkFile(journalFile, compact(journal));
    const QList<SyncReceipt> receipts{
        {0, terminal(7), journal[0]},
        {1, terminal(7), SyncRegister{SyncAction::Add, {}, "2", "Otro"}}, // not that change
        {2, terminal(7), journal[2]},
        {1, terminal(8), journal[1]},
        {2, terminal(8), journal[2]},
    };
    expectReport("Error signing sync register");

    const QList<SyncReceipt> leftUnsigned = QCoro::waitFor(signSyncRegisters(receipts));

    QList<std::pair<qsizetype, std::int64_t>> left;
    for (const SyncReceipt &receipt : leftUnsigned)
        left.append({receipt.index, receipt.terminal.id});
    QCOMPARE(left, (QList<std::pair<qsizetype, std::int64_t>>{{1, 7}, {2, 7}}));
    QCOMPARE(home.readWorkFile(journalFile), compact({{SyncAction::Add, {7}, "1", "A"},
                                                      {SyncAction::Add, {8}, "2", "B"},
                                                      {SyncAction::Delete, {8}, "3", "C"}}));
}

void TestSyncJournal::dropSignsTheFirstRegisterOfTheChangeTheTerminalLacks_data() {
    QTest::addColumn<SyncRegister>("change");
    QTest::addColumn<int>("signedIndex"); // -1: none
    QTest::addColumn<DropResult>("result");

    // The journal: Add 1 A signed by 7, Delete 1 A, Add 1 A, Add 2 B signed by 7.
    QTest::newRow("the first one terminal 7 lacks")
        << SyncRegister{SyncAction::Add, {}, "1", "A"} << 2 << DropResult::Dropped;
    QTest::newRow("another action")
        << SyncRegister{SyncAction::Delete, {7}, "1", "A"} << 1 << DropResult::Dropped;
    QTest::newRow("signed already")
        << SyncRegister{SyncAction::Add, {}, "2", "B"} << -1 << DropResult::NotPending;
    QTest::newRow("another name") << SyncRegister{SyncAction::Add, {}, "1", "a"} << -1
                                  << DropResult::NotPending;
}

void TestSyncJournal::dropSignsTheFirstRegisterOfTheChangeTheTerminalLacks() {
    QFETCH(SyncRegister, change);
    QFETCH(int, signedIndex);
    QFETCH(DropResult, result);
    test::TestHome home;
    QList<SyncRegister> journal{{SyncAction::Add, {7}, "1", "A"},
                                {SyncAction::Delete, {}, "1", "A"},
                                {SyncAction::Add, {}, "1", "A"},
                                {SyncAction::Add, {7}, "2", "B"}};
    home.writeWorkFile(journalFile, compact(journal));
    if (result == DropResult::Dropped)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Sync change dropped by .* for device 7 ")));

    QCOMPARE(QCoro::waitFor(dropSyncChangeForDevice(terminal(7), change)), result);

    if (signedIndex >= 0)
        journal[signedIndex].syncedDevices.append(7);
    QCOMPARE(home.readWorkFile(journalFile), compact(journal));
}

void TestSyncJournal::removalRefusesWhenTerminalListIsUnreadable() {
    test::TestHome home;
    home.writeWorkFile(QStringLiteral("config.json"), "{\"hikvisionDevices\":[{\"id\":\"1\"}]}");
    const QByteArray journal =
        R"([{"action":"Add","syncedDevices":[1],"userId":"1","userName":"A"}])";
    home.writeWorkFile(journalFile, journal);

    expectReport("Error removing signed sync registers");
    QVERIFY(!QCoro::waitFor(deleteSyncRegistersSignedByAll(1, {})));
    QCOMPARE(home.readWorkFile(journalFile), journal);
}

void TestSyncJournal::deleteSignedByAllRemovesThemWhereverTheyStand_data() {
    QTest::addColumn<QList<int>>("terminals");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QStringList>("remaining");

    // The journal: 1 signed by both, 2 by the first only, 3 by both, 4 by nobody, 5 by both.
    const QList<int> both{1, 2};
    QTest::newRow("the whole journal") << both << qsizetype(5) << QStringList{"2", "4"};
    QTest::newRow("beyond the end") << both << qsizetype(50) << QStringList{"2", "4"};
    QTest::newRow("the first three only") << both << qsizetype(3) << QStringList{"2", "4", "5"};
    QTest::newRow("none considered")
        << both << qsizetype(0) << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("signed by nobody but another terminal")
        << QList<int>{1, 2, 3} << qsizetype(5) << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("no terminals: the first three go, signed or not")
        << QList<int>{} << qsizetype(3) << QStringList{"4", "5"};
}

void TestSyncJournal::deleteSignedByAllRemovesThemWhereverTheyStand() {
    QFETCH(QList<int>, terminals);
    QFETCH(qsizetype, count);
    QFETCH(QStringList, remaining);
    test::TestHome home;
    configureTerminals(home, terminals);
    const QList<SyncRegister> journal{{SyncAction::Add, {1, 2}, "1", "A"},
                                      {SyncAction::Delete, {1}, "2", "B"},
                                      {SyncAction::Add, {2, 9, 1}, "3", "C"},
                                      {SyncAction::Add, {}, "4", "D"},
                                      {SyncAction::Delete, {2, 1}, "5", "E"}};
    home.writeWorkFile(journalFile, compact(journal));

    QVERIFY(QCoro::waitFor(deleteSyncRegistersSignedByAll(count, {})));

    QList<SyncRegister> expected;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(expected),
                 [&](const SyncRegister &entry) { return remaining.contains(entry.userId); });
    QCOMPARE(home.readWorkFile(journalFile), compact(expected));
}

// Operations change only the first or the last register, and the file is rewritten whole
// each time; edits made to the file by others in between are honoured.
void TestSyncJournal::fileAlwaysHoldsTheWholeJournalThroughAnySequence() {
    test::TestHome home;
    configureTerminals(home, {1, 2, 3});
    QRandomGenerator random(20240611);
    const QStringList names = {QStringLiteral("Ana"), QStringLiteral("José Núñez"),
                               QStringLiteral("a\"b\\c"), QStringLiteral("李小龙"),
                               QStringLiteral("bad ") + QChar(0xD800)};
    QList<SyncRegister> model;
    for (int step = 0; step < 400; ++step) {
        const int choice = random.bounded(10);
        if (choice < 4) {
            const SyncAction action = random.bounded(2) ? SyncAction::Add : SyncAction::Delete;
            const User user{QString::number(random.bounded(1000)), names[random.bounded(5)]};
            QCoro::waitFor(addSyncRegister(action, user));
            model.append({action, {}, user.id, user.name});
        } else if (choice < 7 && !model.isEmpty()) {
            const int terminal = 1 + random.bounded(3);
            const QList<SyncReceipt> leftUnsigned = QCoro::waitFor(
                signSyncRegisters({SyncReceipt{0, Device{terminal, {}, {}}, readAll().first()}}));
            QVERIFY(leftUnsigned.isEmpty());
            model.first().syncedDevices.append(terminal);
        } else if (choice < 9 && !model.isEmpty()) {
            const auto &signers = model.first().syncedDevices;
            const bool removable =
                signers.contains(1) && signers.contains(2) && signers.contains(3);
            QVERIFY(QCoro::waitFor(deleteSyncRegistersSignedByAll(1, {})));
            if (removable)
                model.removeFirst();
        } else {
            // Someone else rewrote the journal, spaced out, without the last register.
            if (!model.isEmpty())
                model.removeLast();
            auto array = nlohmann::ordered_json::array();
            for (const auto &syncRegister : model)
                array.push_back(syncRegister.toJson());
            home.writeWorkFile(journalFile, QByteArray::fromStdString(array.dump(2)));
            QCoro::waitFor(addSyncRegister(SyncAction::Add, User{"new", "Nuevo"}));
            model.append({SyncAction::Add, {}, "new", "Nuevo"});
        }
        const QByteArray text = home.readWorkFile(journalFile);
        QCOMPARE(text, compact(model));
        QCOMPARE(readAll(), decodeInFull(text));
        model = decodeInFull(text);
    }
}

void TestSyncJournal::aDamagedJournalKeepsItsWholeChangesPending_data() {
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QStringList>("recovered");

    const QByteArray first = R"({"action":"Add","syncedDevices":[1],"userId":"1","userName":"A"})";
    const QByteArray second =
        R"({"action":"Delete","syncedDevices":[],"userId":"2","userName":"B"})";
    const QStringList both{"Add:1:A", "Delete:2:B"};
    // A copy cut short, or a hand edit, loses the end.
    QTest::newRow("closing bracket lost") << "[" + first + ',' + second << both;
    QTest::newRow("garbage after the array") << "[" + first + ',' + second + "]x" << both;
    QTest::newRow("cut short inside a change")
        << "[" + first + R"(,{"action":"Delete","syncedDevices":[],"userId":"2","userNa)"
        << QStringList{"Add:1:A"};
    // Nothing after the damage is trusted, however whole it looks.
    QTest::newRow("a change out of format before a whole one")
        << "[" + first + R"(,{"action":"Add","syncedDevices":[],"userId":3,"userName":"C"},)" +
               second + "]"
        << QStringList{"Add:1:A"};
    QTest::newRow("a change nested 50,000 levels deep")
        << "[" + first + R"(,{"action":"Add","syncedDevices":)" + test::nestedArrays(50'000) +
               R"(,"userId":"3","userName":"C"},)" + second + "]"
        << QStringList{"Add:1:A"};
    QTest::newRow("no array at all") << QByteArray("{") << QStringList{};
}

// A damaged journal met by any operation is mended at once: kept aside byte for byte, and its
// whole changes stored as the journal, so that they still reach the terminals; the staff learn
// where the file went and how many changes came back.
void TestSyncJournal::aDamagedJournalKeepsItsWholeChangesPending() {
    QFETCH(QByteArray, damaged);
    QFETCH(QStringList, recovered);
    test::TestHome home;
    home.writeWorkFile(journalFile, damaged);
    QSignalSpy told(&JournalRecoveries::instance(), &JournalRecoveries::recovered);

    QCOMPARE(test::journal(), recovered); // read by the service, as the pages read it

    QCOMPARE(told.size(), 1);
    const auto recovery = told.first().first().value<JournalRecovery>();
    QCOMPARE(recovery.recovered, recovered.size());
    const QStringList kept = keptDamagedFiles(home);
    QCOMPARE(kept.size(), 1);
    // Named as the staff read it: with the system's own separators.
    QCOMPARE(QDir::fromNativeSeparators(recovery.keptAs),
             home.workDirectory() + "/hikvision/" + kept.first());
    QCOMPARE(home.readWorkFile(QStringLiteral("hikvision/") + kept.first()), damaged);
    QVERIFY(JournalRecoveries::instance().last());
    QCOMPARE(JournalRecoveries::instance().last()->keptAs, recovery.keptAs);

    // From then on a journal like any other: a change joins after the recovered ones.
    QVERIFY(QCoro::waitFor(addSyncRegister(SyncAction::Add, User{"9", "Nueve"})));
    QCOMPARE(test::journal(), recovered + QStringList{"Add:9:Nueve"});
    QCOMPARE(keptDamagedFiles(home).size(), 1);
    QCOMPARE(told.size(), 1);

    // A second damage within the same instant is kept under a name of its own.
    home.writeWorkFile(journalFile, "{");
    QVERIFY(test::journal().isEmpty());
    QCOMPARE(keptDamagedFiles(home).size(), 2);
    QCOMPARE(told.size(), 2);
}

// A run signing what it sent meets the damage: it signs the recovered journal, never a change
// the damage took away.
void TestSyncJournal::signingADamagedJournalSignsOnlyItsRecoveredChanges() {
    test::TestHome home;
    home.writeWorkFile(
        journalFile,
        R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"A"},{"action":"Del)");
    const QList<SyncReceipt> receipts{
        {0, terminal(1), SyncRegister{SyncAction::Add, {}, "1", "A"}},
        {1, terminal(1), SyncRegister{SyncAction::Delete, {}, "2", "B"}}};

    QCOMPARE(QCoro::waitFor(signSyncRegisters(receipts)).size(), 1);

    QCOMPARE(home.readWorkFile(journalFile),
             QByteArray(R"([{"action":"Add","syncedDevices":[1],"userId":"1","userName":"A"}])"));
    QCOMPARE(keptDamagedFiles(home).size(), 1);
}

// The journal is read on the window's thread: a FIFO nobody writes to must not hold it.
void TestSyncJournal::aJournalThatIsNoRegularFileIsNotWaitedOnButKeptAside() {
    test::TestHome home;
    if (!test::makeHostileFile(QStringLiteral("fifo"), home.workDirectory() + '/' + journalFile))
        QSKIP("this system makes no FIFOs");

    QVERIFY(readAll().isEmpty());
    QCOMPARE(keptDamagedFiles(home).size(), 1);
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));

    QVERIFY(QCoro::waitFor(addSyncRegister(SyncAction::Add, User{"2", "B"})));
    QCOMPARE(home.readWorkFile(journalFile),
             QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"2","userName":"B"}])"));
    QCOMPARE(keptDamagedFiles(home).size(), 1);
}

// Another program holding the journal (an antivirus, a backup tool) or a failing read says
// nothing of its content: the pending changes must survive it.
void TestSyncJournal::aJournalUnreadableForAMomentIsReadOnceItCanBe() {
    test::TestHome home;
    const QByteArray pending =
        R"([{"action":"Delete","syncedDevices":[],"userId":"1","userName":"A"}])";
    home.writeWorkFile(journalFile, pending);
    test::HeldFile held(home.workDirectory() + '/' + journalFile, test::HeldFile::Against::Reading);
    QVERIFY(held.held());
    QTimer::singleShot(std::chrono::milliseconds(300), [&held] { held.release(); });

    QVERIFY(QCoro::waitFor(addSyncRegister(SyncAction::Add, User{"2", "B"})));

    QCOMPARE(test::journal(), (QStringList{"Delete:1:A", "Add:2:B"}));
    QVERIFY(keptDamagedFiles(home).isEmpty());
}

void TestSyncJournal::aJournalThatStaysUnreadableIsNeverSetAside() {
    test::TestHome home;
    configureTerminals(home, {1});
    const QByteArray pending =
        R"([{"action":"Delete","syncedDevices":[1],"userId":"1","userName":"A"}])";
    home.writeWorkFile(journalFile, pending);
    const FileRetryPolicy policy = fileRetryPolicy();
    fileRetryPolicy().patience = std::chrono::milliseconds(300);
    {
        test::HeldFile held(home.workDirectory() + '/' + journalFile,
                            test::HeldFile::Against::Reading);
        QVERIFY(held.held());
        expectReport("Error adding sync register");
        QVERIFY(!QCoro::waitFor(addSyncRegister(SyncAction::Add, User{"2", "B"})));
        expectReport("Error removing signed sync registers");
        QVERIFY(!QCoro::waitFor(deleteSyncRegistersSignedByAll(1, {})));
        expectReport("Error getting sync registers");
        QVERIFY(readAll().isEmpty());
    }
    fileRetryPolicy() = policy;

    QCOMPARE(home.readWorkFile(journalFile), pending);
    QVERIFY(keptDamagedFiles(home).isEmpty());
}

void TestSyncJournal::removalNeverDropsWhatATerminalOfTheRunLacks_data() {
    QTest::addColumn<QList<int>>("runTerminals");
    QTest::addColumn<std::optional<QList<int>>>("configuredNow"); // none: the file is missing
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QStringList>("remaining");

    // The journal: 1 signed by terminals 1 and 2, 2 by 1 alone.
    QTest::newRow("the configuration is as the run found it")
        << QList<int>{1, 2} << std::optional(QList<int>{1, 2}) << true << QStringList{"2"};
    QTest::newRow("a terminal of the run is no longer configured")
        << QList<int>{1, 2} << std::optional(QList<int>{1}) << true << QStringList{"2"};
    QTest::newRow("a terminal configured since the run started")
        << QList<int>{1} << std::optional(QList<int>{1, 2}) << true << QStringList{"2"};
    // Saved by delete and rename, the file may be gone for a moment: that is no "no terminals".
    QTest::newRow("the configuration is missing")
        << QList<int>{1, 2} << std::optional<QList<int>>() << false << QStringList{"1", "2"};
    QTest::newRow("no terminals then, none now")
        << QList<int>{} << std::optional<QList<int>>() << true << QStringList{};
}

void TestSyncJournal::removalNeverDropsWhatATerminalOfTheRunLacks() {
    QFETCH(QList<int>, runTerminals);
    QFETCH(std::optional<QList<int>>, configuredNow);
    QFETCH(bool, removed);
    QFETCH(QStringList, remaining);
    test::TestHome home;
    if (configuredNow)
        configureTerminals(home, *configuredNow);
    const QList<SyncRegister> journal{{SyncAction::Add, {1, 2}, "1", "A"},
                                      {SyncAction::Delete, {1}, "2", "B"}};
    home.writeWorkFile(journalFile, compact(journal));
    QList<Device> terminals;
    for (const int id : runTerminals)
        terminals.append(terminal(id));
    if (!removed)
        expectReport("Error removing signed sync registers");

    QCOMPARE(static_cast<bool>(QCoro::waitFor(deleteSyncRegistersSignedByAll(2, terminals))),
             removed);

    QList<SyncRegister> expected;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(expected),
                 [&](const SyncRegister &entry) { return remaining.contains(entry.userId); });
    QCOMPARE(home.readWorkFile(journalFile), compact(expected));
}

ZEMTAL_TEST_GUILESS_MAIN(TestSyncJournal)
#include "tst_sync_journal.moc"
