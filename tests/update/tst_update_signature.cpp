#include "signing_key.h"
#include "test_files.h"

#include "utils/update_signature.h"

#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zemtal;
using namespace zemtal::test;

namespace {

struct Run {
    int exitCode;
    QByteArray output;
};

Run signUpdate(const QStringList &arguments) {
    QProcess tool;
    tool.start(QStringLiteral(SIGN_UPDATE_PATH), arguments);
    if (!tool.waitForFinished(60'000))
        return {-1, {}};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            tool.readAllStandardOutput().trimmed()};
}

} // namespace

class TestUpdateSignature : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void acceptsOnlyTheMakersSignatureOfTheWholeFile_data() {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed by the maker") << QStringLiteral("signed") << true;
        QTest::newRow("signature with a line end") << QStringLiteral("line end") << true;
        QTest::newRow("one byte changed after signing") << QStringLiteral("tampered") << false;
        QTest::newRow("file cut short") << QStringLiteral("truncated") << false;
        QTest::newRow("signed with another key") << QStringLiteral("other key") << false;
        QTest::newRow("signature not hex") << QStringLiteral("not hex") << false;
        QTest::newRow("signature too short") << QStringLiteral("short") << false;
        QTest::newRow("signature empty") << QStringLiteral("empty") << false;
        QTest::newRow("public key malformed") << QStringLiteral("bad key") << false;
        QTest::newRow("public key empty") << QStringLiteral("no key") << false;
    }
    void acceptsOnlyTheMakersSignatureOfTheWholeFile() {
        QFETCH(QString, case_);
        QFETCH(bool, accepted);
        SigningKey maker;
        SigningKey stranger;
        // Larger than one piece, so the check spans several.
        const QByteArray build = randomBytes(2 * 1024 * 1024 + 5);
        QByteArray onDisk = build;
        QByteArray signature = maker.signatureHex(build);
        QByteArray publicKey = maker.publicKeyHex();
        if (case_ == "line end")
            signature += "\r\n";
        else if (case_ == "tampered")
            onDisk[1024 * 1024 + 3] = char(onDisk[1024 * 1024 + 3] ^ 0x01);
        else if (case_ == "truncated")
            onDisk.chop(1);
        else if (case_ == "other key")
            signature = stranger.signatureHex(build);
        else if (case_ == "not hex")
            signature[10] = 'x';
        else if (case_ == "short")
            signature.chop(2);
        else if (case_ == "empty")
            signature.clear();
        else if (case_ == "bad key")
            publicKey.chop(1);
        else if (case_ == "no key")
            publicKey.clear();
        const QString path = dir.filePath(QStringLiteral("tmp"));
        writeFile(path, onDisk);

        QCOMPARE(QCoro::waitFor(verifyFileSignature(path, signature, publicKey)), accepted);
    }

    void refusesAFileThatCannotBeRead() {
        SigningKey maker;
        QVERIFY(!QCoro::waitFor(verifyFileSignature(dir.filePath(QStringLiteral("missing")),
                                                    maker.signatureHex({}), maker.publicKeyHex())));
    }

    void signingToolMakesSignaturesThePanelAccepts() {
        const QString secretKey = dir.filePath(QStringLiteral("release.key"));
        const Run keygen = signUpdate({QStringLiteral("keygen"), secretKey});
        QCOMPARE(keygen.exitCode, 0);
        QCOMPARE(keygen.output.size(), 64);
        // Only its owner may read the secret key, and it is never overwritten. (On Windows a
        // file's rights are its folder's, inherited: keys are made on the release owner's own
        // Linux machine.)
#ifndef Q_OS_WIN
        QCOMPARE(QFile::permissions(secretKey) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));
#endif
        const QByteArray secretBefore = readFile(secretKey);
        QVERIFY(!secretBefore.isEmpty());
        QVERIFY(signUpdate({QStringLiteral("keygen"), secretKey}).exitCode != 0);
        QCOMPARE(readFile(secretKey), secretBefore);

        const Run publicKey = signUpdate({QStringLiteral("public-key"), secretKey});
        QCOMPARE(publicKey.exitCode, 0);
        QCOMPARE(publicKey.output, keygen.output);

        const QString build = dir.filePath(QStringLiteral("ZemtalHikvisionServerLinux"));
        writeFile(build, randomBytes(3 * 1024 * 1024 + 1));
        QCOMPARE(signUpdate({QStringLiteral("sign"), secretKey, build}).exitCode, 0);
        const QByteArray signature = readFile(build + QStringLiteral(".sig"));
        QVERIFY(!signature.isEmpty());
        QVERIFY(QCoro::waitFor(verifyFileSignature(build, signature, keygen.output)));
    }

    void signingToolRefusesAMalformedKey() {
        const QString secretKey = dir.filePath(QStringLiteral("broken.key"));
        writeFile(secretKey, "abcd\n");
        const QString build = dir.filePath(QStringLiteral("build"));
        writeFile(build, "build");
        QVERIFY(signUpdate({QStringLiteral("sign"), secretKey, build}).exitCode != 0);
        QVERIFY(!QFile::exists(build + QStringLiteral(".sig")));
    }
};

QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "tst_update_signature.moc"
