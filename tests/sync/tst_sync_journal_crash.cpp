// A process killed at any instant while it stores the journal leaves the old or the new
// journal, never a torn one.
#include "test_home.h"
#include "test_main.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace {

constexpr int journalLength = 300; // long enough that a store takes a while
constexpr int kills = 300;
constexpr int readyPatienceMs = 30000;
constexpr int killWindowUs = 100000;
// Starts that stalled before storing are tolerated now and then, not as a rule: each leaves
// one kill that may not land while the journal is stored.
constexpr int maxSilentStarts = kills / 100;
const QString journalLockFile = QStringLiteral("hikvision/sync.json.lock");

QByteArray initialJournal() {
    auto array = nlohmann::ordered_json::array();
    for (int id = 0; id < journalLength; ++id)
        array.push_back({{"action", "Add"},
                         {"syncedDevices", {1, 2}},
                         {"userId", std::to_string(id)},
                         {"userName", "Cliente " + std::to_string(id)}});
    return QByteArray::fromStdString(array.dump());
}

// What the storing process left to go by: what it said, and the journal's lock file.
QString describe(QProcess &child, const QByteArray &lockFile) {
    const auto oneLine = [](const QByteArray &text) {
        return QString::fromLocal8Bit(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    return QStringLiteral("stdout \"%1\", stderr \"%2\", lock file \"%3\"")
        .arg(oneLine(child.readAllStandardOutput()), oneLine(child.readAllStandardError()),
             oneLine(lockFile));
}

} // namespace

class TestSyncJournalCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileStoringLeavesOldOrNewJournal();
};

void TestSyncJournalCrash::killedWhileStoringLeavesOldOrNewJournal() {
    zemtal::test::TestHome home;
    const QString journalFile = QStringLiteral("hikvision/sync.json");
    home.writeWorkFile(journalFile, initialJournal());
    long long firstId = 0;
    int silentStarts = 0;

    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.start(QStringLiteral(JOURNAL_STORE_LOOP_PATH), {QString::number(journalLength)});
        if (!child.waitForReadyRead(readyPatienceMs)) {
            const QString leftBehind = describe(child, home.readWorkFile(journalLockFile));
            // Ended by itself: the journal refused it, and its reason is on its stderr.
            QVERIFY2(
                child.state() != QProcess::NotRunning,
                qPrintable(QStringLiteral("the storing process ended with %1 before storing: %2")
                               .arg(child.exitCode())
                               .arg(leftBehind)));
            // Alive and silent: a wait of ours would have ended and said why, so the start
            // itself stalled. Seen rarely under Wine on a loaded machine. Its kill below still
            // lands at some instant, so the journal is checked as after any other.
            ++silentStarts;
            qWarning("a storing process was not ready after %d ms: %s", readyPatienceMs,
                     qPrintable(leftBehind));
        }
        // At any instant of its first 100 ms of storing, which it does without a pause: long
        // enough for a slow build (the sanitizers' first round takes 20 ms and more) to
        // complete rounds.
        std::this_thread::sleep_for(
            std::chrono::microseconds(QRandomGenerator::global()->bounded(killWindowUs)));
        child.kill();
        QVERIFY(child.waitForFinished(30000));

        const QByteArray text = home.readWorkFile(journalFile);
        nlohmann::json journal;
        try {
            journal = nlohmann::json::parse(text.cbegin(), text.cend());
        } catch (const std::exception &error) {
            QFAIL(qPrintable(QStringLiteral("torn journal after kill %1: %2")
                                 .arg(kill)
                                 .arg(QString::fromUtf8(error.what()))));
        }
        QVERIFY(journal.is_array());
        const auto length = static_cast<int>(journal.size());
        QVERIFY2(length == journalLength || length == journalLength + 1,
                 qPrintable(QString::number(length)));
        const long long first = std::stoll(journal.front().at("userId").get<std::string>());
        QVERIFY(first >= firstId); // never back to an older journal
        for (int index = 0; index < length; ++index)
            QCOMPARE(std::stoll(journal[index].at("userId").get<std::string>()), first + index);
        firstId = first;
    }
    QVERIFY2(firstId > 0, "the storing process never completed a round");
    QVERIFY2(silentStarts <= maxSilentStarts, qPrintable(QString::number(silentStarts)));
}

ZEMTAL_TEST_GUILESS_MAIN(TestSyncJournalCrash)
#include "tst_sync_journal_crash.moc"
