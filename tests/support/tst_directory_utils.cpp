#include "core/customers/customer_photo_path.h"
#include "core/platform/platform.h"
#include "core/support/directory_utils.h"
#include "test_main.h"

#include "test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace zemtal;

class TestDirectoryUtils : public QObject {
    Q_OBJECT
private slots:
    void joinAddsOneSeparatorUnlessThereIsOne_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("joined");
        const QString s = QDir::separator();
        QTest::newRow("plain") << "a"
                               << "b"
                               << "a" + s + "b";
        QTest::newRow("first ends with separator") << "a" + s << "b"
                                                   << "a" + s + "b";
        QTest::newRow("empty second") << "a"
                                      << ""
                                      << "a" + s;
    }

    void joinAddsOneSeparatorUnlessThereIsOne() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, joined);
        QCOMPARE(joinPath(first, second), joined);
    }

    // A profile folder is named after its user, who may well be José Núñez.
    static void profileNames() {
        QTest::addColumn<QString>("profileName");
        QTest::newRow("a plain profile") << QString();
        QTest::newRow("José Núñez") << QStringLiteral("José Núñez");
    }

    void firstLookupCreatesWorkDirectoryAndMissingDocuments_data() { profileNames(); }
    void firstLookupCreatesWorkDirectoryAndMissingDocuments() {
        QFETCH(QString, profileName);
        test::TestHome home(profileName);
        QVERIFY(!QFileInfo::exists(home.path() + "/Documents"));
        // Joined with the system's own separator, as its programs expect.
        QCOMPARE(getDocumentsPath(), QDir::toNativeSeparators(home.path() + "/Documents"));
        QVERIFY(!QFileInfo::exists(home.path() + "/Documents")); // only computed
        QCOMPARE(getWorkDirectoryPath(), QDir::toNativeSeparators(home.workDirectory()));
        QVERIFY(QFileInfo(home.workDirectory()).isDir());
    }

    void pathLookupsNameButDoNotCreateTheirEntries_data() { profileNames(); }
    void pathLookupsNameButDoNotCreateTheirEntries() {
        QFETCH(QString, profileName);
        test::TestHome home(profileName);
        QCOMPARE(getSyncFilePath(),
                 QDir::toNativeSeparators(home.workDirectory() + "/hikvision/sync.json"));
        QCOMPARE(getUsersImagesPath(),
                 QDir::toNativeSeparators(home.workDirectory() + "/hikvision/images"));
        QVERIFY(!QFileInfo::exists(home.workDirectory() + "/hikvision"));

        // The journal and the photos are found where the validator keeps them.
        createFileIfNotExists(getSyncFilePath());
        QCOMPARE(home.readWorkFile("hikvision/sync.json"), QByteArray("[]"));
        home.writeWorkFile("hikvision/images/4711.jpg", "a face");
        QFile photo(customerPhotoPath(getUsersImagesPath(), "4711"));
        QVERIFY(photo.open(QIODevice::ReadOnly));
        QCOMPARE(photo.readAll(), QByteArray("a face"));
    }

    void createFileMakesMissingFoldersAndAnEmptyArray() {
        test::TestHome home;
        const QString path = home.path() + "/a/b/sync.json";
        createFileIfNotExists(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[]"));
    }

    void createFileLeavesAnExistingFileUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("damaged") << QByteArray("[{\"action\":");
        QTest::newRow("a journal") << QByteArray("[{\"action\":\"Add\"}]");
    }

    void createFileLeavesAnExistingFileUntouched() {
        QFETCH(QByteArray, content);
        test::TestHome home;
        home.writeWorkFile("hikvision/sync.json", content);
        createFileIfNotExists(getSyncFilePath());
        QCOMPARE(home.readWorkFile("hikvision/sync.json"), content);
    }

    void createDirLeavesAnExistingFolderAlone() {
        test::TestHome home;
        home.writeWorkFile("hikvision/images/1.jpg", "x");
        createDirIfNotExists(getUsersImagesPath());
        QCOMPARE(home.readWorkFile("hikvision/images/1.jpg"), QByteArray("x"));
    }

    void failureToCreateReachesTheCaller() {
        test::TestHome home;
        // A file where a folder must go.
        QFile blocker(home.path() + "/Documents");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(FileSystemError, getWorkDirectoryPath());
        QVERIFY_THROWS_EXCEPTION(FileSystemError,
                                 createFileIfNotExists(home.path() + "/Documents/x/sync.json"));
    }

    // Documents moved away (OneDrive's folder backup on Windows, the XDG documents folder on
    // Linux; here the platform's stand-in): a work directory found there is the work directory, and
    // no empty one takes its place. Where neither or the usual one holds it, the usual one is used.
    void workDirectoryThatMovedWithDocumentsIsFound_data() {
        QTest::addColumn<bool>("usualHoldsOne");
        QTest::addColumn<bool>("movedHoldsOne");
        QTest::addColumn<bool>("movedIsUsed");
        QTest::newRow("only the moved Documents holds one") << false << true << true;
        QTest::newRow("both hold one") << true << true << false;
        QTest::newRow("neither holds one") << false << false << false;
    }
    void workDirectoryThatMovedWithDocumentsIsFound() {
        QFETCH(bool, usualHoldsOne);
        QFETCH(bool, movedHoldsOne);
        QFETCH(bool, movedIsUsed);
        test::TestHome home;
        platform::systemTools().knownDocuments =
            QDir::toNativeSeparators(home.path() + "/OneDrive/Documentos");
        const QString moved =
            QDir::toNativeSeparators(home.path() + "/OneDrive/Documentos/ZemtalAccessControl");
        const QString usual = QDir::toNativeSeparators(home.workDirectory());
        if (usualHoldsOne)
            QVERIFY(QDir().mkpath(home.workDirectory()));
        if (movedHoldsOne)
            QVERIFY(QDir().mkpath(moved));
        if (movedIsUsed)
            QTest::ignoreMessage(QtWarningMsg, qPrintable("The work directory is not in " + usual +
                                                          " but in the Documents folder the "
                                                          "system knows: " +
                                                          moved));

        const QString used = getWorkDirectoryPath();
        const QString told = movedWorkDirectory();

        QCOMPARE(used, movedIsUsed ? moved : usual);
        QCOMPARE(told, movedIsUsed ? moved : QString());
        QCOMPARE(QFileInfo(home.workDirectory()).isDir(), !movedIsUsed);
        QCOMPARE(getSyncFilePath().startsWith(moved), movedIsUsed);
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestDirectoryUtils)
#include "tst_directory_utils.moc"
