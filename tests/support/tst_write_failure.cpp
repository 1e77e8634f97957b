// Why a file of ours could not be written: a folder that refuses every new file (Controlled
// Folder Access, an antivirus's protection) is told apart from a file held for a moment, and
// the staff read what to allow.

#include "test_main.h"

#include "core/support/write_failure.h"
#include "gui/customers/customer_change.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zemtal;

namespace {

bool takesNewFiles(const QString &folder) {
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    const bool made = probe.open(QIODevice::WriteOnly);
    probe.remove();
    return made;
}

// A folder where no program may make a file, as Controlled Folder Access makes Documents for a
// program it doesn't know: its rights, or for an administrator (whom rights don't stop) the
// immutable attribute. Let go when it ends.
class RefusingFolder {
public:
    explicit RefusingFolder(const QString &path)
        : _path(path) {
        QFile::setPermissions(_path, QFile::ReadOwner | QFile::ExeOwner);
        if (takesNewFiles(_path))
            _immutable = QProcess::execute(QStringLiteral("chattr"), {"+i", _path}) == 0;
    }
    ~RefusingFolder() {
        if (_immutable)
            QProcess::execute(QStringLiteral("chattr"), {"-i", _path});
        QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    RefusingFolder(const RefusingFolder &) = delete;
    RefusingFolder &operator=(const RefusingFolder &) = delete;

private:
    QString _path;
    bool _immutable = false;
};

} // namespace

class TestWriteFailure : public QObject {
    Q_OBJECT
private slots:
    void folderThatRefusesNewFilesIsBlockedAsAWhole();
    void fileThatCouldNotBeWrittenInAnOpenFolderIsNoBlock();
};

void TestWriteFailure::folderThatRefusesNewFilesIsBlockedAsAWhole() {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("hikvision"));
    QVERIFY(QDir().mkpath(folder));
    const RefusingFolder refusing(folder);
    if (takesNewFiles(folder))
        QSKIP("no way here to make a folder refuse new files (chattr needs root on ext4)");

    const WriteFailure failure = diagnoseWriteFailure(folder, false);

    QCOMPARE(failure.kind, WriteFailure::Kind::FolderBlocked);
    QCOMPARE(describeWriteFailure(failure),
             QStringLiteral("Windows o el antivirus impide escribir en la carpeta %1: permita "
                            "Zemtal Access Control y el validador en 'Acceso controlado a "
                            "carpetas'")
                 .arg(QDir::toNativeSeparators(folder)));
}

void TestWriteFailure::fileThatCouldNotBeWrittenInAnOpenFolderIsNoBlock() {
    QTemporaryDir home;
    QCOMPARE(diagnoseWriteFailure(home.path(), false).kind, WriteFailure::Kind::CannotWrite);
    QCOMPARE(diagnoseWriteFailure(home.path(), true).kind, WriteFailure::Kind::DiskFull);
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList()); // the probe leaves nothing behind
}

ZEMTAL_TEST_GUILESS_MAIN(TestWriteFailure)
#include "tst_write_failure.moc"
