#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zemtal::test {

// Points HOME (and USERPROFILE) at a fresh temporary folder for as long as it lives, so no
// test touches a real Documents folder.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const { return _dir.path(); }
    // The work directory inside this home (not created).
    QString workDirectory() const;
    // Writes a file below the work directory, creating its folders.
    void writeWorkFile(const QString &relativePath, const QByteArray &content) const;
    QByteArray readWorkFile(const QString &relativePath) const;

private:
    QTemporaryDir _dir;
    QByteArray _oldHome;
    QByteArray _oldUserProfile;
};

} // namespace zemtal::test
