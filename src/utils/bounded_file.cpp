#include "utils/bounded_file.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <stdexcept>
#include <utility>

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
    // Exceptions don't cross QtConcurrent's threads: the reason comes back as text. The future
    // is named before it is awaited: GCC 12 mishandles a lambda's temporaries in a co_await.
    const QFuture<std::pair<QByteArray, std::string>> reading = QtConcurrent::run([path, maxBytes] {
        try {
            return std::pair(readBoundedFile(path, maxBytes), std::string());
        } catch (const std::exception &error) {
            return std::pair(QByteArray(), std::string(error.what()));
        }
    });
    std::pair<QByteArray, std::string> read = co_await reading;
    if (!read.second.empty())
        throw std::runtime_error(read.second);
    co_return std::move(read.first);
}

} // namespace zemtal
