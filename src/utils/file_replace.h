#pragma once

// Replacing files so that a crash part-way never leaves one half written: the new
// content is complete on disk before it takes the old one's name.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace zemtal {

// Copies `from` to `to`, replacing `to`. The copy is written beside `to` and renamed
// into place. False (with a console line) on any failure; `to` is then unchanged.
QCoro::Task<bool> copyFileReplacing(QString from, QString to);

// Writes `content` as the whole of `to`, replacing it, and returns once the new content
// would survive a power cut. False (with a console line) on any failure; `to` is then
// unchanged, unless only making the rename lasting failed.
bool writeFileReplacing(const QString &to, const QByteArray &content);

// Gives the file `from` the name `to`, replacing `to`, in one rename; both must be on the
// same volume. False (with a console line) on failure; both files are then unchanged.
bool moveFileReplacing(const QString &from, const QString &to);

} // namespace zemtal
