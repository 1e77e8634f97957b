// Locks other processes honour: the journal's lock and the one-panel-per-work-directory lock.
#include "test_home.h"

#include "screens/single_panel.h"
#include "utils/file_lock.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace zemtal;
using namespace std::chrono_literals;

class TestFileLock : public QObject {
    Q_OBJECT
private slots:
    void aHeldLockIsRefusedAtOnce();
    void aWaitingTakerGetsTheLockOnceItIsLetGo();
    void aWaitingTakerGivesUpAfterItsPatience();
    void aDeadHoldersLockIsTaken();
    void aSecondPanelFindsTheWorkDirectoryTaken();
};

void TestFileLock::aHeldLockIsRefusedAtOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.json.lock"));
    const auto first = tryTakeLockFile(path);
    QVERIFY(first);
    bool held = false;
    QVERIFY(!tryTakeLockFile(path, &held));
    QVERIFY(held);
}

void TestFileLock::aWaitingTakerGetsTheLockOnceItIsLetGo() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.json.lock"));
    auto first = tryTakeLockFile(path);
    QTimer::singleShot(100ms, [&first] { first.reset(); });
    QVERIFY(QCoro::waitFor(takeLockFile(path, 10s)));
}

void TestFileLock::aWaitingTakerGivesUpAfterItsPatience() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.json.lock"));
    const auto first = tryTakeLockFile(path);
    QVERIFY(!QCoro::waitFor(takeLockFile(path, 100ms)));
    QVERIFY(!QCoro::waitFor(takeLockFile(dir.filePath(QStringLiteral("none/x.lock")), 10s)));
}

// A panel that crashed, or was killed, leaves its lock file behind.
void TestFileLock::aDeadHoldersLockIsTaken() {
#ifdef Q_OS_WIN
    QSKIP("under Wine, where this build's tests run, a dead holder's lock still reads as held");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("panel.lock"));
    QProcess gone;
    gone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    QVERIFY(gone.waitForStarted(30000));
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished(30000));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(deadPid) + '\n' + QCoreApplication::applicationName().toUtf8() +
               '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
    file.close();
    QVERIFY(tryTakeLockFile(path));

    // Killed after making the lock file, before writing its name in it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    QVERIFY(!tryTakeLockFile(path)); // just made: its maker may be writing it
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-2),
                             QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(tryTakeLockFile(path));
}

void TestFileLock::aSecondPanelFindsTheWorkDirectoryTaken() {
    test::TestHome home;
    const PanelClaim first = claimWorkDirectory();
    QVERIFY(first.lock);
    QVERIFY(!first.alreadyOpen);
    const PanelClaim second = claimWorkDirectory();
    QVERIFY(!second.lock);
    QVERIFY(second.alreadyOpen);
}

QTEST_MAIN(TestFileLock)
#include "tst_file_lock.moc"
