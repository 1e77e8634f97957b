#include "test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zemtal::test {

TestHome::TestHome()
    : _oldHome(qgetenv("HOME"))
    , _oldUserProfile(qgetenv("USERPROFILE")) {
    qputenv("HOME", _dir.path().toLocal8Bit());
    qputenv("USERPROFILE", _dir.path().toLocal8Bit());
}

TestHome::~TestHome() {
    qputenv("HOME", _oldHome);
    qputenv("USERPROFILE", _oldUserProfile);
}

QString TestHome::workDirectory() const {
    return _dir.path() + QStringLiteral("/Documents/ZemtalAccessControl");
}

void TestHome::writeWorkFile(const QString &relativePath, const QByteArray &content) const {
    const QString path = workDirectory() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write test file %s", qPrintable(path));
}

QByteArray TestHome::readWorkFile(const QString &relativePath) const {
    QFile file(workDirectory() + QLatin1Char('/') + relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace zemtal::test
