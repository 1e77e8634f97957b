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

QByteArray initialJournal() {
    auto array = nlohmann::ordered_json::array();
    for (int id = 0; id < journalLength; ++id)
        array.push_back({{"action", "Add"},
                         {"syncedDevices", {1, 2}},
                         {"userId", std::to_string(id)},
                         {"userName", "Cliente " + std::to_string(id)}});
    return QByteArray::fromStdString(array.dump());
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

    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(JOURNAL_STORE_LOOP_PATH), {QString::number(journalLength)});
        QVERIFY2(child.waitForReadyRead(30000), "the storing process did not start");
        std::this_thread::sleep_for(
            std::chrono::microseconds(QRandomGenerator::global()->bounded(20000)));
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
}

ZEMTAL_TEST_GUILESS_MAIN(TestSyncJournalCrash)
#include "tst_sync_journal_crash.moc"
