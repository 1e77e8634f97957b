#include "core/support/write_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace zemtal {

namespace {

// The files we write are kilobytes; a volume with less than this left is full for them, and
// some file systems keep a reserve that an ordinary user cannot write into.
constexpr qint64 fullBelowBytes = 1024 * 1024;

// Makes and drops a file of its own there: one that can't be made is refused by the folder,
// whatever held the file we meant to write.
bool refusesNewFiles(const QString &folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return !probe.open();
}

} // namespace

WriteFailure diagnoseWriteFailure(const QString &folder, bool ranOutOfSpace) {
    if (ranOutOfSpace)
        return {WriteFailure::Kind::DiskFull, folder};
    const QStorageInfo volume(folder);
    if (volume.isValid() && volume.isReady() && volume.bytesAvailable() >= 0 &&
        volume.bytesAvailable() < fullBelowBytes)
        return {WriteFailure::Kind::DiskFull, folder};
    if (refusesNewFiles(folder))
        return {WriteFailure::Kind::FolderBlocked, folder};
    return {WriteFailure::Kind::CannotWrite, folder};
}

} // namespace zemtal
