// Locks other processes honour: the journal's lock and the one-panel-per-work-directory lock.
#include "sleeper.h"
#include "test_home.h"
#include "test_main.h"

#include "core/platform/panel_instance.h"
#include "core/support/file_lock.h"
#include "core/support/lock_freshness.h"
#include "core/support/window_summons.h"
#include "gui/shell/single_panel.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtConcurrent>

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

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A lock file in the form Qt's lock writes: its holder's process id, application and host, each
// on a line of its own.
QByteArray forgedLockFile(qint64 pid, const QString &application, const QString &host) {
    return QByteArray::number(pid) + '\n' + application.toUtf8() + '\n' + host.toUtf8() + '\n';
}

const QString otherPc = QStringLiteral("RECEPCION-2");
const QString otherPanel = QStringLiteral("zemtal-access-control");
constexpr qint64 otherPid = 4242;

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
    void onlyAHolderKnownDeadLosesItsLock_data();
    void onlyAHolderKnownDeadLosesItsLock();
    void aSecondPanelIsToldWhichPcHoldsTheWorkDirectory();
    void aHeldLockIsKeptFresh();
    void aSecondStartOnThisPcBringsTheWindowForward();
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

// A PC can't see another's processes: a holder there is alive while it keeps its lock fresh.
// On this PC the process itself decides, however old its lock file.
void TestFileLock::onlyAHolderKnownDeadLosesItsLock_data() {
    QTest::addColumn<bool>("onThisPc");
    QTest::addColumn<int>("silentSeconds");
    QTest::addColumn<bool>("taken");
    QTest::newRow("another PC, silent for four minutes") << false << 240 << true;
    QTest::newRow("another PC, refreshed a minute ago") << false << 60 << false;
    QTest::newRow("another PC, stamped ahead of the folder's clock") << false << -3600 << false;
    QTest::newRow("this PC, a living holder silent for an hour") << true << 3600 << false;
}

void TestFileLock::onlyAHolderKnownDeadLosesItsLock() {
    QFETCH(bool, onThisPc);
    QFETCH(int, silentSeconds);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("panel.lock"));
    QProcess living;
    const auto endLiving = qScopeGuard([&living] {
        living.kill();
        living.waitForFinished(30000);
    });
    QByteArray naming = forgedLockFile(otherPid, otherPanel, otherPc);
    if (onThisPc) {
        living.start(test::sleeperProgram(), {QStringLiteral("60")});
        QVERIFY(living.waitForStarted(30000));
        // Named as the system names the process: without ".exe" on Windows.
        naming =
            forgedLockFile(living.processId(), QFileInfo(test::sleeperProgram()).completeBaseName(),
                           platform::lockHostName());
    }
    writeFile(path, naming);
    QVERIFY(
        platform::setModificationTime(path, QDateTime::currentDateTime().addSecs(-silentSeconds)));
    if (taken)
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("^Taking over .*panel\\.lock from %1 \\(pid %2\\) on "
                                              "host %3, held since .*, last refreshed ")
                                   .arg(otherPanel)
                                   .arg(otherPid)
                                   .arg(otherPc)));

    bool held = false;
    const auto lock = tryTakeLockFile(path, &held);
    QCOMPARE(bool(lock), taken);
    QCOMPARE(held, !taken);
    const std::optional<LockHolder> holder = lockHolder(path);
    QVERIFY(holder);
    QCOMPARE(holder->pid == QCoreApplication::applicationPid(), taken);
}

void TestFileLock::aSecondPanelIsToldWhichPcHoldsTheWorkDirectory() {
    test::TestHome home;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    home.writeWorkFile(QStringLiteral("panel.lock"), forgedLockFile(otherPid, otherPanel, otherPc));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const PanelClaim claim = claimWorkDirectory();
    QVERIFY(!claim.lock);
    QVERIFY(claim.alreadyOpen);
    QVERIFY(claim.holder);
    QCOMPARE(claim.holder->host, otherPc);
    QVERIFY(!claim.holder->onThisHost());
    const QDateTime since = claim.holder->since;
    QVERIFY2(since >= before && since <= after, qPrintable(since.toString(Qt::ISODateWithMs)));
    QCOMPARE(alreadyOpenText(claim.holder),
             QStringLiteral("Zemtal Access Control ya está abierto en el equipo RECEPCION-2 "
                            "(desde las ") +
                 since.toString(QStringLiteral("HH:mm")) + QLatin1Char(')'));
    QCOMPARE(alreadyOpenText(std::nullopt),
             QStringLiteral("Zemtal Access Control ya está abierto"));
}

void TestFileLock::aHeldLockIsKeptFresh() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("panel.lock"));
    const auto lock = tryTakeLockFile(path);
    QVERIFY(lock);
    const QByteArray naming = readFile(path);
    QVERIFY(platform::setModificationTime(path, QDateTime::currentDateTime().addSecs(-600)));

    const LockFreshness freshness(*lock, path, std::chrono::milliseconds(20));
    QTRY_VERIFY(QFileInfo(path).lastModified() > QDateTime::currentDateTime().addSecs(-60));
    QCOMPARE(readFile(path), naming);
    // Only the lock file is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"panel.lock"});
}

void TestFileLock::aSecondStartOnThisPcBringsTheWindowForward() {
    test::TestHome home;
    const PanelClaim first = claimWorkDirectory();
    QVERIFY(first.lock);
    QWidget window;
    window.showMinimized();
    bringForwardWhenStartedAgain(first, &window);

    const PanelClaim second = claimWorkDirectory();
    QVERIFY(second.alreadyOpen);
    QVERIFY(second.holder);
    QVERIFY(second.holder->onThisHost());
    // The second start waits for the answer, which the first gives on its event loop.
    const QFuture<bool> summoned = QtConcurrent::run(
        [&second] { return summonRunningWindow(second.workDirectory, second.holder->pid); });
    QTRY_VERIFY(summoned.isFinished());
    QVERIFY(summoned.result());
    QVERIFY(window.isVisible());
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));

    // Nothing answers for another work directory.
    QVERIFY(!summonRunningWindow(home.path(), second.holder->pid));
}

ZEMTAL_TEST_MAIN(TestFileLock)
#include "tst_file_lock.moc"
