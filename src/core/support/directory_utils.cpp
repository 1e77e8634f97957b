#include "core/support/directory_utils.h"

#include "core/platform/platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zemtal {

namespace {
const QString workDirectoryName = QStringLiteral("ZemtalAccessControl");
const QString hikvisionFolderName = QStringLiteral("hikvision");
} // namespace

QString joinPath(const QString &first, const QString &second) {
    const QChar separator = platform::pathSeparator();
    return first.endsWith(separator) ? first + second : first + separator + second;
}

QString getDocumentsPath() {
    return platform::documentsPath();
}

QString movedWorkDirectory() {
    const QString expected = joinPath(getDocumentsPath(), workDirectoryName);
    if (QFileInfo(expected).isDir())
        return {};
    const QString known = platform::knownDocumentsPath();
    // Only a move within the same profile (OneDrive's folder backup makes it
    // %USERPROFILE%\OneDrive\Documents) is this account's Documents for certain: a profile
    // pointed elsewhere, as tests point theirs, keeps the system's folder out of it.
    const QString profile =
        QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(expected).absolutePath() + "/.."));
    if (known.isEmpty() || !QDir::cleanPath(QDir::fromNativeSeparators(known))
                                .startsWith(profile + QLatin1Char('/'), Qt::CaseInsensitive))
        return {};
    const QString moved = QDir::toNativeSeparators(joinPath(known, workDirectoryName));
    if (!QFileInfo(moved).isDir() || platform::sameFile(moved, expected))
        return {};
    static QString told;
    if (told != moved) {
        told = moved;
        qWarning().noquote() << "The work directory is not in" << expected
                             << "but in the Documents folder the system knows:" << moved;
    }
    return moved;
}

QString getWorkDirectoryPath() {
    // A new, empty one would hide the journal and the validator that moved with Documents.
    if (const QString moved = movedWorkDirectory(); !moved.isEmpty())
        return moved;
    const QString path = joinPath(getDocumentsPath(), workDirectoryName);
    createDirIfNotExists(path);
    return path;
}

QString getSyncFilePath() {
    return joinPath(joinPath(getWorkDirectoryPath(), hikvisionFolderName),
                    QStringLiteral("sync.json"));
}

QString getUnsettledChangesFilePath() {
    return joinPath(joinPath(getWorkDirectoryPath(), hikvisionFolderName),
                    QStringLiteral("unsettled.json"));
}

QString getUsersImagesPath() {
    return joinPath(joinPath(getWorkDirectoryPath(), hikvisionFolderName),
                    QStringLiteral("images"));
}

void createDirIfNotExists(const QString &path) {
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw FileSystemError("Cannot create folder " + path.toStdString());
}

void createFileIfNotExists(const QString &path) {
    createDirIfNotExists(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    // NewOnly: never truncate a file that appeared since the check above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.error() == QFileDevice::OpenError && QFileInfo::exists(path))
            return;
        throw FileSystemError("Cannot create file " + path.toStdString() + ": " +
                              file.errorString().toStdString());
    }
    if (file.write("[]", 2) != 2 || !file.flush())
        throw FileSystemError("Cannot write file " + path.toStdString() + ": " +
                              file.errorString().toStdString());
}

} // namespace zemtal
