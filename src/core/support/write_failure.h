#pragma once

// Why a file of ours could not be written, as the staff need it: a full disk is named with its
// folder, and nothing blames another program unless one holds the file.

#include <QString>

namespace zemtal {

struct WriteFailure {
    enum class Kind {
        DiskFull,           // the folder's volume has no room left
        HeldByAnotherPanel, // another panel process holds the journal's lock
        FolderBlocked,      // no new file may be made in the folder at all: Windows' Controlled
                            // Folder Access, an antivirus's protection, or the folder's rights
        CannotWrite,        // anything else: permissions, a failing disk, ...
    };
    Kind kind = Kind::CannotWrite;
    QString folder; // where it could not be written
};

// Tells a full disk from other write failures in `folder`, after a write there failed:
// `ranOutOfSpace` when the write itself said so, or the volume has almost no room left. A
// folder where not even a new file of its own can be made is blocked as a whole, which is no
// file held for a moment by another program.
WriteFailure diagnoseWriteFailure(const QString &folder, bool ranOutOfSpace);

} // namespace zemtal
