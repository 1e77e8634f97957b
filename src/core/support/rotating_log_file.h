#pragma once

// A file written record after record, as its writer keeps it: open from one write to the next,
// and rotated before a write would take it past its bound (for the log: .2 to .3, .1 to .2, the
// log to .1; the oldest is dropped). Used from one thread at a time.

#include "core/platform/append_only_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zemtal {

inline constexpr qint64 maxLogBytes = 1024 * 1024;

struct RotationBounds {
    qint64 maxBytes = maxLogBytes;
    int olderFiles = 3; // kept as <path>.1 (the newest) to <path>.<olderFiles>
};

class RotatingLogFile {
public:
    explicit RotatingLogFile(QString path, RotationBounds bounds = {});

    // Adds the records in order, each one whole in one file. False when some could not be
    // written (the rest are given up); the file is opened anew for the next call.
    bool append(const QList<QByteArray> &records);

private:
    bool write(const QByteArray &bytes);
    bool open();

    QString _path;
    RotationBounds _bounds;
    platform::AppendOnlyFile _file;
    qint64 _size = 0; // as of this side's last write; others may have added to it since
};

} // namespace zemtal
