#include "core/customers/customer_photo_path.h"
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

    // Documents moved away (OneDrive's folder backup on Windows; here the XDG documents folder
    // names another): a work directory found there is the work directory, and no empty one
    // takes its place. Where neither or the usual one holds it, the usual one is used.
    void workDirectoryThatMovedWithDocumentsIsFound_data() {
        QTest::addColumn<bool>("usualHoldsOne");
        QTest::addColumn<bool>("movedHoldsOne");
        QTest::addColumn<bool>("movedIsUsed");
        QTest::newRow("only the moved Documents holds one") << false << true << true;
        QTest::newRow("both hold one") << true << true << false;
        QTest::newRow("neither holds one") << false << false << false;
    }
    void workDirectoryThatMovedWithDocumentsIsFound() {
#ifdef Q_OS_WIN
        QSKIP("Windows' known Documents folder is the profile's; the decision is tried on Linux");
#endif
        QFETCH(bool, usualHoldsOne);
        QFETCH(bool, movedHoldsOne);
        QFETCH(bool, movedIsUsed);
        test::TestHome home;
        const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
        QDir().mkpath(home.path() + "/.config");
        QFile dirs(home.path() + "/.config/user-dirs.dirs");
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/OneDrive/Documentos\"\n");
        dirs.close();
        const QString moved = home.path() + "/OneDrive/Documentos/ZemtalAccessControl";
        if (usualHoldsOne)
            QVERIFY(QDir().mkpath(home.workDirectory()));
        if (movedHoldsOne)
            QVERIFY(QDir().mkpath(moved));
        if (movedIsUsed)
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable("The work directory is not in " + home.workDirectory() +
                                            " but in the Documents folder the "
                                            "system knows: " +
                                            moved));

        const QString used = getWorkDirectoryPath();
        const QString told = movedWorkDirectory();
        qputenv("XDG_CONFIG_HOME", oldConfigHome);

        QCOMPARE(used, movedIsUsed ? moved : home.workDirectory());
        QCOMPARE(told, movedIsUsed ? moved : QString());
        QCOMPARE(QFileInfo(home.workDirectory()).isDir(), !movedIsUsed);
        QCOMPARE(getSyncFilePath().startsWith(moved), movedIsUsed);
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestDirectoryUtils)
#include "tst_directory_utils.moc"
