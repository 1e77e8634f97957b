#include "test_home.h"

#include "test_files.h"

#include <QDir>

namespace zemtal::test {

TestHome::TestHome()
    : _oldHome(qgetenv("HOME"))
    , _oldUserProfile(qgetenv("USERPROFILE")) {
    qputenv("HOME", _dir.path().toLocal8Bit());
    // As Windows writes it: with backslashes.
    qputenv("USERPROFILE", QDir::toNativeSeparators(_dir.path()).toLocal8Bit());
}

TestHome::~TestHome() {
    qputenv("HOME", _oldHome);
    qputenv("USERPROFILE", _oldUserProfile);
}

QString TestHome::workDirectory() const {
    return _dir.path() + QStringLiteral("/Documents/ZemtalAccessControl");
}

void TestHome::writeWorkFile(const QString &relativePath, const QByteArray &content) const {
    writeFile(workDirectory() + QLatin1Char('/') + relativePath, content);
}

QByteArray TestHome::readWorkFile(const QString &relativePath) const {
    return readFile(workDirectory() + QLatin1Char('/') + relativePath);
}

} // namespace zemtal::test
