#pragma once

// Paths of the work directory shared with the validator service, and creation of the
// folders and files that must exist there. Every failure to create throws FileSystemError.

#include <QString>

#include <stdexcept>

namespace zemtal {

class FileSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Joins two parts with one separator, unless the first already ends with one.
QString joinPath(const QString &first, const QString &second);

QString getDocumentsPath();
// Creates the work directory (and its missing parents) on every call; but where the
// Documents folder holds none and the Documents folder the system knows, moved within the
// user's profile (by OneDrive's folder backup, for one), does, that one is the work directory,
// and nothing is created.
QString getWorkDirectoryPath();
// The work directory when it is found in the moved Documents folder; empty otherwise. The
// console says so once.
QString movedWorkDirectory();
QString getSyncFilePath();
// Customer changes written down before their request is sent, until the customer list
// confirms them; beside the journal.
QString getUnsettledChangesFilePath();
QString getUsersImagesPath();

void createDirIfNotExists(const QString &path);
// Creates the file holding "[]" when it is missing; an existing file is left untouched.
void createFileIfNotExists(const QString &path);

} // namespace zemtal
