// The work directory's panel lock against a second PC sharing the folder: one that takes the
// lock over while this PC sleeps stops this panel's sending, and a lock a dead PC left on a file
// server that can't be removed yet is tried again, then refused naming that PC.
#include "held_file.h"
#include "test_home.h"
#include "test_main.h"

#include "core/platform/panel_instance.h"
#include "core/support/file_lock.h"
#include "core/validator/sending_guard.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/single_panel.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <thread>

using namespace zemtal;
using namespace std::chrono_literals;

namespace {

const QString otherPc = QStringLiteral("RECEPCION-2");
const QString lockFile = QStringLiteral("panel.lock");

// A lock file in the form Qt's lock writes: its holder's process id, application and host.
QByteArray forgedLockFile(const QString &host) {
    return QByteArrayLiteral("4242\nzemtal-access-control\n") + host.toUtf8() + '\n';
}

// What another PC leaves when it takes the lock over: its own file in place of this one's.
void takeOverFromAnotherPc(const test::TestHome &home) {
    const QString path = home.workDirectory() + '/' + lockFile;
    QVERIFY(QFile::remove(path));
    home.writeWorkFile(lockFile, forgedLockFile(otherPc));
}

enum class Found { Own, AnotherPcsLock, Nothing };

constexpr ClaimTimings quickClaim{
    .takeOverAttempts = 3, .takeOverPause = 200ms, .refreshEvery = 50ms};

} // namespace

Q_DECLARE_METATYPE(Found)

class TestPanelLock : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SendingGuard::instance().lift(SendingGuard::Reason::LockLost); }
    void aLockNoLongerItsOwnStopsThePanelsSending_data();
    void aLockNoLongerItsOwnStopsThePanelsSending();
    void aLockLeftOnAFileServerIsTriedAgainThenRefusedNamingThePc_data();
    void aLockLeftOnAFileServerIsTriedAgainThenRefusedNamingThePc();
};

void TestPanelLock::aLockNoLongerItsOwnStopsThePanelsSending_data() {
    QTest::addColumn<Found>("found");
    QTest::addColumn<QString>("notice"); // none while the panel may send
    QTest::newRow("its own") << Found::Own << QString();
    QTest::newRow("another PC's, taken over while this one slept")
        << Found::AnotherPcsLock
        << QStringLiteral("El equipo RECEPCION-2 tomó la carpeta de trabajo mientras este equipo "
                          "estaba suspendido o sin conexión. Este panel ya no envía cambios a los "
                          "dispositivos: ciérrelo y use el panel abierto en RECEPCION-2.");
    QTest::newRow("none: removed by a taker")
        << Found::Nothing
        << QStringLiteral("Otro equipo tomó la carpeta de trabajo mientras este equipo estaba "
                          "suspendido o sin conexión. Este panel ya no envía cambios a los "
                          "dispositivos: ciérrelo y use el panel abierto en el otro equipo.");
}

void TestPanelLock::aLockNoLongerItsOwnStopsThePanelsSending() {
    QFETCH(Found, found);
    QFETCH(QString, notice);
#ifdef Q_OS_WIN
    // Windows keeps a lock file this process holds from being deleted or replaced: a file server
    // lets another PC take it over only once the sleeping PC's handle is gone, which one process
    // can't show. The decision itself is the same code on both systems.
    if (found != Found::Own)
        QSKIP("a held lock file can't be taken over from within the process that holds it");
#endif
    test::TestHome home;
    const QString path = home.workDirectory() + '/' + lockFile;
    MainScreen window([](Page) { return new QWidget; }, nullptr);
    window.show();
    {
        const PanelClaim claim = claimWorkDirectory(quickClaim);
        QVERIFY(claim.lock);
        const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-600);
        if (found == Found::AnotherPcsLock)
            takeOverFromAnotherPc(home);
        else if (found == Found::Nothing)
            QVERIFY(QFile::remove(path));
        if (found != Found::Nothing)
            QVERIFY(platform::setModificationTime(path, longAgo));
        if (found != Found::Own)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral(
                                     "panel\\.lock was taken over by .*; this panel no "
                                     "longer holds it and stops refreshing it$")));

        if (found == Found::Own) {
            QTRY_VERIFY(QFileInfo(path).lastModified() > longAgo.addSecs(300));
            QVERIFY(SendingGuard::instance().allowsSending());
        } else {
            QTRY_VERIFY(!SendingGuard::instance().allowsSending());
            const auto block = SendingGuard::instance().block();
            QCOMPARE(block->reason, SendingGuard::Reason::LockLost);
            QCOMPARE(block->detail, found == Found::AnotherPcsLock ? otherPc : QString());
            QVERIFY(claim.freshness->isLost());
            // The new holder's file is left as it stands: never refreshed by this panel.
            QTest::qWait(200);
            if (found == Found::AnotherPcsLock)
                QCOMPARE(QFileInfo(path).lastModified(), longAgo);
        }
        auto *shown = window.findChild<QLabel *>(QStringLiteral("lockLostNotice"));
        QCOMPARE(shown->isVisible(), !notice.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(shown->text(), notice);
    }
    // Closing this panel leaves the new holder's lock file alone.
    if (found == Found::AnotherPcsLock)
        QCOMPARE(home.readWorkFile(lockFile), forgedLockFile(otherPc));
    else
        QVERIFY(!QFile::exists(path));
}

void TestPanelLock::aLockLeftOnAFileServerIsTriedAgainThenRefusedNamingThePc_data() {
    QTest::addColumn<bool>("letGoDuringTheTries");
    QTest::newRow("let go by the server meanwhile: taken") << true;
    QTest::newRow("kept by the server: refused") << false;
}

void TestPanelLock::aLockLeftOnAFileServerIsTriedAgainThenRefusedNamingThePc() {
    QFETCH(bool, letGoDuringTheTries);
    test::TestHome home;
    home.writeWorkFile(lockFile, forgedLockFile(otherPc));
    const QString path = home.workDirectory() + '/' + lockFile;
    QVERIFY(platform::setModificationTime(path, QDateTime::currentDateTime().addSecs(-240)));
    test::HeldFile held(path, test::HeldFile::Against::LockRemoval);
    QVERIFY(held.held());
    // Tried once at first, then again before each of the attempts left.
    const int triedAgain = letGoDuringTheTries ? 1 : quickClaim.takeOverAttempts - 1;
    for (int again = 0; again < triedAgain; ++again) {
        QTest::ignoreMessage(QtWarningMsg,
                             "Cannot remove the lock file a dead panel left; trying again");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("panel\\.lock$")));
    }
    if (letGoDuringTheTries)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Taking over .*panel\\.lock from "
                                                               "zemtal-access-control \\(pid "
                                                               "4242\\) on host RECEPCION-2")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The server lets go between the first and the second try.
    std::thread server([&held, letGoDuringTheTries] {
        if (!letGoDuringTheTries)
            return;
        std::this_thread::sleep_for(100ms);
        held.release();
    });
    const PanelClaim claim = claimWorkDirectory(quickClaim);
    server.join();

    QCOMPARE(bool(claim.lock), letGoDuringTheTries);
    QCOMPARE(claim.leftBehind, !letGoDuringTheTries);
    if (letGoDuringTheTries) {
        // The new owner's own name stands in the file at once.
        QVERIFY(lockHolder(path)->onThisHost());
        QCOMPARE(lockHolder(path)->pid, QCoreApplication::applicationPid());
        return;
    }
    QVERIFY(claim.holder);
    QCOMPARE(claim.holder->host, otherPc);
    const QString since = claim.holder->since.toLocalTime().toString(QStringLiteral("HH:mm"));
    QCOMPARE(leftBehindText(claim.holder),
             QStringLiteral("Zemtal Access Control se cerró sin soltar la carpeta de trabajo en "
                            "el equipo RECEPCION-2 (abierto desde las %1), y el servidor de "
                            "archivos aún no deja quitar su bloqueo. Espere unos minutos y vuelva "
                            "a abrir Zemtal Access Control.")
                 .arg(since));
    QCOMPARE(home.readWorkFile(lockFile), forgedLockFile(otherPc));
}

ZEMTAL_TEST_MAIN(TestPanelLock)
#include "tst_panel_lock.moc"
