#include "utils/bounded_file.h"

#include "utils/off_thread.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace zemtal {

namespace {

std::runtime_error refusal(const QString &path, const QString &why) {
    return std::runtime_error((path + QStringLiteral(": ") + why).toStdString());
}

} // namespace

QByteArray readBoundedFile(const QString &path, qint64 maxBytes) {
    const QFileInfo info(path); // follows links: a link to a device is no regular file
    if (!info.exists())
        throw refusal(path, QStringLiteral("no such file"));
    if (!info.isFile())
        throw refusal(path, QStringLiteral("not a regular file"));
    if (info.size() > maxBytes)
        throw refusal(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw refusal(path, file.errorString());
    // One byte more than allowed tells a file that grew since it was measured.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        throw refusal(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    if (file.error() != QFileDevice::NoError)
        throw refusal(path, file.errorString());
    return bytes;
}

QCoro::Task<QByteArray> readBoundedFileOffThread(QString path, qint64 maxBytes) {
    const auto read = [path, maxBytes] { return readBoundedFile(path, maxBytes); };
    co_return co_await runOffThread(read);
}

} // namespace zemtal
