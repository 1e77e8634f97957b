#include "held_file.h"
#include "test_files.h"
#include "test_main.h"

#include "core/support/file_replace.h"
#include "core/support/file_retry.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

using namespace zemtal;
using test::readFile;
using test::writeFile;
using namespace std::chrono_literals;

namespace {

// The three replacements of the journal, the release record and the update.
enum class Replacing { Store, Backup, Install };

} // namespace

Q_DECLARE_METATYPE(Replacing)

class TestFileReplace : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

private slots:
    void init() {
        for (const QString &name : files())
            QFile::remove(dir.filePath(name));
        fileRetryPolicy() = FileRetryPolicy{};
    }

    void aTargetHeldForAMomentIsReplacedOnceLetGo_data() {
        QTest::addColumn<Replacing>("replacing");
        QTest::addColumn<bool>("letGoInTime");
        for (const auto &[name, replacing] :
             {std::pair("store", Replacing::Store), std::pair("backup", Replacing::Backup),
              std::pair("install", Replacing::Install)}) {
            QTest::addRow("%s, let go after 300 ms", name) << replacing << true;
            QTest::addRow("%s, held past the retries", name) << replacing << false;
        }
    }
    void aTargetHeldForAMomentIsReplacedOnceLetGo() {
        QFETCH(Replacing, replacing);
        QFETCH(bool, letGoInTime);
        writeFile(path("server"), "old build");
        writeFile(path("tmp"), "new build");
        if (!letGoInTime)
            fileRetryPolicy().patience = 600ms;
        test::HeldFile held(path("server"), test::HeldFile::Against::Renaming);
        if (!held.held())
            QSKIP("only Windows keeps a file that another program has open from being replaced");
        if (letGoInTime)
            QTimer::singleShot(300ms, [&held] { held.release(); });

        const std::function<QCoro::Task<bool>()> replace = [&]() -> QCoro::Task<bool> {
            switch (replacing) {
            case Replacing::Store:
                return writeFileReplacing(path("server"), "new build");
            case Replacing::Backup:
                return copyFileReplacing(path("tmp"), path("server"));
            case Replacing::Install:
                break;
            }
            return moveFileReplacing(path("tmp"), path("server"));
        };
        QCOMPARE(QCoro::waitFor(replace()), letGoInTime);
        held.release();

        QCOMPARE(readFile(path("server")), QByteArray(letGoInTime ? "new build" : "old build"));
        // Nothing half done is left beside it: the download stays until it is installed.
        const bool downloadLeft = replacing != Replacing::Install || !letGoInTime;
        QCOMPARE(files(), downloadLeft ? QStringList({"server", "tmp"}) : QStringList({"server"}));
    }

    // The save file's own rename, of its temporary file to the staged name, meets a staged
    // file left by a store cut short and still open in a reader (an antivirus scanning it).
    void aStagedFileHeldForAMomentIsWrittenOnceLetGo_data() {
        QTest::addColumn<bool>("copying");
        QTest::newRow("store") << false;
        QTest::newRow("backup") << true;
    }
    void aStagedFileHeldForAMomentIsWrittenOnceLetGo() {
        QFETCH(bool, copying);
        writeFile(path("server"), "old build");
        writeFile(path("tmp"), "new build");
        writeFile(path("server.new"), "a store cut short");
        test::HeldFile held(path("server.new"), test::HeldFile::Against::Renaming);
        if (!held.held())
            QSKIP("only Windows keeps a file that another program has open from being replaced");
        QTimer::singleShot(300ms, [&held] { held.release(); });

        const bool replaced =
            QCoro::waitFor(copying ? copyFileReplacing(path("tmp"), path("server"))
                                   : writeFileReplacing(path("server"), "new build"));
        held.release();

        QVERIFY(replaced);
        QCOMPARE(readFile(path("server")), QByteArray("new build"));
        QCOMPARE(files(), QStringList({"server", "tmp"}));
    }

    void copyReplacesTheDestinationWhole_data() {
        QTest::addColumn<bool>("destinationExists");
        QTest::newRow("no earlier copy") << false;
        QTest::newRow("an earlier copy") << true;
    }
    void copyReplacesTheDestinationWhole() {
        QFETCH(bool, destinationExists);
        QByteArray content(3 * 1024 * 1024 + 9, 'v');
        content[0] = 'A';
        writeFile(path("server"), content);
        if (destinationExists)
            writeFile(path("serverBackup"), QByteArray(5 * 1024 * 1024, 'o'));

        QVERIFY(QCoro::waitFor(copyFileReplacing(path("server"), path("serverBackup"))));

        QCOMPARE(readFile(path("serverBackup")), content);
        QCOMPARE(readFile(path("server")), content);
        QCOMPARE(files(), QStringList({"server", "serverBackup"}));
    }

    void failedCopyLeavesTheDestinationAsItWas() {
        writeFile(path("serverBackup"), "earlier backup");
        QVERIFY(!QCoro::waitFor(copyFileReplacing(path("missing"), path("serverBackup"))));
        QCOMPARE(readFile(path("serverBackup")), QByteArray("earlier backup"));
        QCOMPARE(files(), QStringList({"serverBackup"}));
    }

    void moveReplacesTheDestination() {
        writeFile(path("tmp"), "new build");
        writeFile(path("server"), "old build");
        QVERIFY(QCoro::waitFor(moveFileReplacing(path("tmp"), path("server"))));
        QCOMPARE(readFile(path("server")), QByteArray("new build"));
        QCOMPARE(files(), QStringList({"server"}));
    }

    void failedMoveLeavesTheDestinationAsItWas() {
        writeFile(path("server"), "old build");
        QVERIFY(!QCoro::waitFor(moveFileReplacing(path("tmp"), path("server"))));
        QCOMPARE(readFile(path("server")), QByteArray("old build"));
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestFileReplace)
#include "tst_file_replace.moc"
