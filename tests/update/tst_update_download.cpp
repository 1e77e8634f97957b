#include "test_files.h"
#include "test_main.h"
#include "update_server.h"

#include "core/update/update_download.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zemtal;
using namespace zemtal::test;

Q_DECLARE_METATYPE(zemtal::DownloadFailure::Kind)

namespace {

using Kind = DownloadFailure::Kind;

struct Progress {
    QList<qint64> received;
    QList<qint64> totals;
};

const QString buildPath = QStringLiteral("/build");

} // namespace

class TestUpdateDownload : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString target() const { return dir.filePath(QStringLiteral("tmp")); }

private slots:
    void init() { QFile::remove(target()); }

    void streamsTheBodyIntoTheFileAndReportsProgress_data() {
        QTest::addColumn<Delivery>("delivery");
        QTest::addColumn<bool>("totalKnown");
        QTest::newRow("with a length header") << Delivery::WithLength << true;
        QTest::newRow("without a length header") << Delivery::WithoutLength << false;
        QTest::newRow("gzip-encoded") << Delivery::Gzip << false;
    }
    void streamsTheBodyIntoTheFileAndReportsProgress() {
        QFETCH(Delivery, delivery);
        QFETCH(bool, totalKnown);
        UpdateServer server;
        const QByteArray build = randomBytes(3 * 1024 * 1024 + 17);
        server.answer(buildPath, Answer::ok(build, delivery));
        // Whatever was there before is replaced, not appended to.
        QFile stale(target());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale content");
        stale.close();

        Progress progress;
        const DownloadResult failure = QCoro::waitFor(
            downloadToFile(server.url(buildPath), target(), UpdateServer::trustingConfiguration(),
                           [&](qint64 received, qint64 total) {
                               progress.received.append(received);
                               progress.totals.append(total);
                           }));

        QVERIFY(!failure);
        QFile file(target());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == build);
        QVERIFY(!progress.received.isEmpty());
        QCOMPARE(progress.received.last(), build.size());
        QVERIFY(std::is_sorted(progress.received.begin(), progress.received.end()));
        const qint64 expectedTotal = totalKnown ? build.size() : -1;
        for (const qint64 total : progress.totals)
            QCOMPARE(total, expectedTotal);
    }

    void failsAndLeavesNoFile_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<Kind>("why");
        QTest::newRow("not found") << QStringLiteral("404") << Kind::Status;
        QTest::newRow("connection refused") << QStringLiteral("refused") << Kind::Unreachable;
        QTest::newRow("transfer cut midway") << QStringLiteral("cut") << Kind::Cut;
        QTest::newRow("redirect to plain HTTP")
            << QStringLiteral("insecure redirect") << Kind::Insecure;
        QTest::newRow("certificate not trusted")
            << QStringLiteral("untrusted") << Kind::Unreachable;
        QTest::newRow("plain HTTP address") << QStringLiteral("plain") << Kind::Insecure;
    }
    void failsAndLeavesNoFile() {
        QFETCH(QString, situation);
        QFETCH(Kind, why);
        UpdateServer server;
        UpdateServer plainServer(UpdateServer::Transport::PlainHttp);
        const QByteArray build = randomBytes(512 * 1024);
        plainServer.answer(buildPath, Answer::ok(build));
        QUrl url = server.url(buildPath);
        std::optional<QSslConfiguration> ssl = UpdateServer::trustingConfiguration();
        if (situation == "404")
            server.answer(buildPath, Answer::error(404));
        else if (situation == "refused")
            url.setPort(closedPort());
        else if (situation == "cut")
            server.answer(buildPath, Answer::ok(build, Delivery::CutMidway));
        else if (situation == "insecure redirect")
            server.answer(buildPath, Answer::redirect(plainServer.url(buildPath)));
        else if (situation == "untrusted")
            ssl.reset();
        else if (situation == "plain")
            url = plainServer.url(buildPath);

        qint64 lastReceived = 0;
        const DownloadResult failure = QCoro::waitFor(downloadToFile(
            url, target(), ssl, [&](qint64 received, qint64) { lastReceived = received; }));

        QVERIFY(failure);
        QCOMPARE(failure->kind, why);
        if (why == Kind::Status)
            QCOMPARE(failure->status, 404);
        QVERIFY(!QFile::exists(target()));
        QVERIFY(plainServer.requests().isEmpty());
        if (situation == "404")
            QCOMPARE(lastReceived, 0); // an error page is never written as a build
        if (situation == "cut")
            QVERIFY(lastReceived > 0);
    }

    void followsASecureRedirect() {
        UpdateServer server;
        const QByteArray build = randomBytes(1000);
        server.answer(QStringLiteral("/old"), Answer::redirect(server.url(buildPath)));
        server.answer(buildPath, Answer::ok(build));
        QVERIFY(!QCoro::waitFor(downloadToFile(server.url(QStringLiteral("/old")), target(),
                                               UpdateServer::trustingConfiguration(),
                                               [](qint64, qint64) {})));
        QFile file(target());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == build);
    }

    void smallDownloadRefusesABodyBeyondItsLimit_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << 1024 << true;
        QTest::newRow("one byte over") << 1025 << false;
        QTest::newRow("far over") << 4 * 1024 * 1024 << false;
    }
    void smallDownloadRefusesABodyBeyondItsLimit() {
        QFETCH(int, size);
        QFETCH(bool, accepted);
        UpdateServer server;
        const QByteArray body = randomBytes(size);
        server.answer(buildPath, Answer::ok(body));
        const auto result = QCoro::waitFor(
            downloadSmall(server.url(buildPath), UpdateServer::trustingConfiguration(), 1024));
        QCOMPARE(result.body.has_value(), accepted);
        if (accepted)
            QVERIFY(*result.body == body);
        else
            QCOMPARE(result.failure->kind, Kind::TooLarge);
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"
