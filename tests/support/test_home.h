#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace zemtal::test {

// Points HOME (and USERPROFILE) at a fresh temporary folder for as long as it lives, so no
// test touches a real Documents folder. Given a profile name, the home is a folder of that
// name inside it, as a user's profile folder is named after the user ("José Núñez").
class TestHome {
public:
    TestHome();
    explicit TestHome(const QString &profileName);
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const { return _path; }
    // The work directory inside this home (not created).
    QString workDirectory() const;
    // Writes a file below the work directory, creating its folders.
    void writeWorkFile(const QString &relativePath, const QByteArray &content) const;
    QByteArray readWorkFile(const QString &relativePath) const;

private:
    QTemporaryDir _dir;
    QString _path;
    std::optional<QString> _oldHome;
    std::optional<QString> _oldUserProfile;
    std::optional<QString> _oldKnownDocuments;
};

} // namespace zemtal::test
