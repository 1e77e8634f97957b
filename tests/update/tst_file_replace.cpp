#include "test_files.h"
#include "test_main.h"

#include "utils/file_replace.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zemtal;
using test::readFile;
using test::writeFile;

class TestFileReplace : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

private slots:
    void init() {
        for (const QString &name : files())
            QFile::remove(dir.filePath(name));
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
        QVERIFY(moveFileReplacing(path("tmp"), path("server")));
        QCOMPARE(readFile(path("server")), QByteArray("new build"));
        QCOMPARE(files(), QStringList({"server"}));
    }

    void failedMoveLeavesTheDestinationAsItWas() {
        writeFile(path("server"), "old build");
        QVERIFY(!moveFileReplacing(path("tmp"), path("server")));
        QCOMPARE(readFile(path("server")), QByteArray("old build"));
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestFileReplace)
#include "tst_file_replace.moc"
