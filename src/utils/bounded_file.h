#pragma once

// Reading a file that something outside this program named or wrote (a captured face, a
// customer's photo, the validator's configuration): only a regular file, and only up to a
// size that such a file never reaches. A FIFO there would block the reader until something
// writes to it, a device like /dev/zero would never end, and a huge file would freeze the
// window while it is read; those are refused before they are opened.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace zemtal {

// A face picture or a photo is a few hundred kilobytes.
inline constexpr qint64 maxPictureBytes = 10LL * 1024 * 1024;

// The whole file. Throws std::runtime_error, naming the path and why, when it is missing,
// no regular file, larger than maxBytes or unreadable. Blocks while it reads.
QByteArray readBoundedFile(const QString &path, qint64 maxBytes);

// The same, read on a pool thread so the window goes on while it reads; throws here.
QCoro::Task<QByteArray> readBoundedFileOffThread(QString path, qint64 maxBytes);

} // namespace zemtal
