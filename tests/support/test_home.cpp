#include "test_home.h"

#include "core/platform/platform.h"

#include "test_files.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace zemtal::test {

namespace {

std::optional<QString> variable(const char *name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

// Windows takes the value in UTF-16, as it keeps it: through the 8-bit code page a name like
// "José Núñez" may not survive.
void setVariable(const char *name, const std::optional<QString> &value) {
    if (!value) {
        qunsetenv(name);
        return;
    }
#ifdef Q_OS_WIN
    _wputenv_s(QString::fromLatin1(name).toStdWString().c_str(), value->toStdWString().c_str());
#else
    qputenv(name, QFile::encodeName(*value));
#endif
}

} // namespace

TestHome::TestHome()
    : TestHome(QString()) {}

TestHome::TestHome(const QString &profileName)
    : _path(profileName.isEmpty() ? _dir.path() : _dir.filePath(profileName))
    , _oldHome(variable("HOME"))
    , _oldUserProfile(variable("USERPROFILE"))
    , _oldKnownDocuments(platform::systemTools().knownDocuments) {
    QDir().mkpath(_path);
    setVariable("HOME", _path);
    // As Windows writes it: with backslashes.
    setVariable("USERPROFILE", QDir::toNativeSeparators(_path));
    // Windows' known Documents folder follows no variable: it would stay the real one.
    platform::systemTools().knownDocuments = QDir::toNativeSeparators(_path + "/Documents");
}

TestHome::~TestHome() {
    setVariable("HOME", _oldHome);
    setVariable("USERPROFILE", _oldUserProfile);
    platform::systemTools().knownDocuments = _oldKnownDocuments;
}

QString TestHome::workDirectory() const {
    return _path + QStringLiteral("/Documents/ZemtalAccessControl");
}

void TestHome::writeWorkFile(const QString &relativePath, const QByteArray &content) const {
    writeFile(workDirectory() + QLatin1Char('/') + relativePath, content);
}

QByteArray TestHome::readWorkFile(const QString &relativePath) const {
    return readFile(workDirectory() + QLatin1Char('/') + relativePath);
}

} // namespace zemtal::test
