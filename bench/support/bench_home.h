#pragma once

// A temporary home for a benchmark: HOME (and USERPROFILE) point at it while it lives, and
// its work directory names three terminals on loopback addresses.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace zemtal::bench {

class ThreeTerminalHome {
public:
    ThreeTerminalHome();

    // A path inside the home, and one inside its work directory.
    QString filePath(const QString &relative) const { return _dir.filePath(relative); }
    QString workPath(const QString &relative) const;

private:
    QTemporaryDir _dir;
};

// Writes `text` to `path`, making its folders; ends the benchmark when it cannot.
void writeFile(const QString &path, const QByteArray &text);

} // namespace zemtal::bench
