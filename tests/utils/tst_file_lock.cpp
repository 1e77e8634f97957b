// Locks other processes honour: the journal's lock and the one-panel-per-work-directory lock.
#include "test_home.h"
#include "test_main.h"

#include "screens/single_panel.h"
#include "utils/file_lock.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zemtal;
using namespace std::chrono_literals;

namespace {

// What a holder with process id `pid` leaves in a lock file on this system, as the lock
// itself writes it (its host naming differs between systems).
QByteArray lockFileNaming(qint64 pid) {
    QTemporaryDir dir;
    QLockFile lock(dir.filePath(QStringLiteral("model.lock")));
    if (!lock.tryLock(0))
        return {};
    QFile file(dir.filePath(QStringLiteral("model.lock")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray written = file.readAll();
    return QByteArray::number(pid) + written.mid(written.indexOf('\n'));
}

void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class TestFileLock : public QObject {
    Q_OBJECT
private slots:
    void aHeldLockIsRefusedAtOnce();
    void aWaitingTakerGetsTheLockOnceItIsLetGo();
    void aWaitingTakerGivesUpAfterItsPatience();
    void aDeadHoldersLockIsTaken();
    void aLockNamingThisProcessThatItDoesNotHoldIsTaken();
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
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("panel.lock"));
    QProcess gone;
    gone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    QVERIFY(gone.waitForStarted(30000));
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished(30000));
    writeFile(path, lockFileNaming(deadPid));
    QVERIFY(tryTakeLockFile(path));

    // Killed after making the lock file, before writing its name in it.
    writeFile(path, {});
    QVERIFY(!tryTakeLockFile(path)); // just made: its maker may be writing it
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-2),
                             QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(tryTakeLockFile(path));
}

// Process ids are reused (under Wine at once): a process of the holder's name can inherit a
// dead holder's id, and must not take its lock for its own.
void TestFileLock::aLockNamingThisProcessThatItDoesNotHoldIsTaken() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.json.lock"));
    writeFile(path, lockFileNaming(QCoreApplication::applicationPid()));
    const auto lock = tryTakeLockFile(path);
    QVERIFY(lock);
    bool held = false;
    QVERIFY(!tryTakeLockFile(path, &held)); // held now, by this very process
    QVERIFY(held);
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

ZEMTAL_TEST_MAIN(TestFileLock)
#include "tst_file_lock.moc"
