#include "core/support/rotating_log_file.h"

#include "core/platform/platform.h"

#include <QFileInfo>

#include <utility>

namespace zemtal {

namespace {

QString olderFile(const QString &path, int number) {
    return number == 0 ? path : path + QLatin1Char('.') + QString::number(number);
}

void rotate(const QString &path, int olderFiles) {
    // Each step may find nothing to move; a failed one (another panel holds the file) only
    // lets the file grow a little longer.
    for (int number = olderFiles; number > 0; --number)
        platform::replaceFileDurably(olderFile(path, number - 1), olderFile(path, number));
}

} // namespace

RotatingLogFile::RotatingLogFile(QString path, RotationBounds bounds)
    : _path(std::move(path))
    , _bounds(bounds) {}

bool RotatingLogFile::append(const QList<QByteArray> &records) {
    // As few writes as the bound allows: records join one write while they fit the file.
    QByteArray pending;
    for (const QByteArray &record : records) {
        if (!pending.isEmpty() && _size + pending.size() + record.size() > _bounds.maxBytes) {
            if (!write(pending))
                return false;
            pending.clear();
        }
        pending += record;
    }
    return pending.isEmpty() || write(pending);
}

bool RotatingLogFile::write(const QByteArray &bytes) {
    if (!_file.isOpen() && !open())
        return false;
    if (_size > 0 && _size + bytes.size() > _bounds.maxBytes) {
        _file.close();
        // Decided by the file at the path: another panel may have rotated it meanwhile.
        const QFileInfo file(_path);
        if (file.isFile() && file.size() > 0 && file.size() + bytes.size() > _bounds.maxBytes)
            rotate(_path, _bounds.olderFiles);
        if (!open())
            return false;
    }
    const std::optional<qint64> size = _file.append(bytes);
    if (!size) {
        _file.close();
        return false;
    }
    _size = *size;
    return true;
}

bool RotatingLogFile::open() {
    const std::optional<qint64> size = _file.open(_path);
    _size = size.value_or(0);
    return size.has_value();
}

} // namespace zemtal
