// Two processes changing the journal at once (two panels on one work directory): every
// change each of them stored is in the journal afterwards.
#include "test_home.h"
#include "test_main.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <nlohmann/json.hpp>

#include <array>

namespace {

constexpr int appendsEach = 300;

} // namespace

class TestSyncJournalProcesses : public QObject {
    Q_OBJECT
private slots:
    void appendsOfTwoProcessesAreAllKept();
};

void TestSyncJournalProcesses::appendsOfTwoProcessesAreAllKept() {
    zemtal::test::TestHome home;
    std::array<QProcess, 2> writers;
    for (std::size_t index = 0; index < writers.size(); ++index) {
        writers[index].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writers[index].start(QStringLiteral(JOURNAL_APPENDER_PATH),
                             {QString::number(100000 * (index + 1)), QString::number(appendsEach)});
    }
    for (QProcess &writer : writers) {
        QVERIFY(writer.waitForFinished(120000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0); // each says every append was stored
    }

    const QByteArray text = home.readWorkFile(QStringLiteral("hikvision/sync.json"));
    const auto journal = nlohmann::json::parse(text.cbegin(), text.cend());
    QSet<std::string> ids;
    for (const auto &entry : journal)
        ids.insert(entry.at("userId").get<std::string>());
    QCOMPARE(ids.size(), 2 * appendsEach);
    QCOMPARE(int(journal.size()), 2 * appendsEach);
}

ZEMTAL_TEST_GUILESS_MAIN(TestSyncJournalProcesses)
#include "tst_sync_journal_processes.moc"
