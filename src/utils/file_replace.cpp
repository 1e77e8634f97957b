#include "utils/file_replace.h"

#include "platform/platform.h"
#include "utils/console_report.h"
#include "utils/file_pieces.h"

#include <QFile>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace zemtal {

namespace {

std::filesystem::path nativePath(const QString &path) {
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

QCoro::Task<bool> copyFileReplacing(QString from, QString to) {
    QSaveFile copy(to);
    bool written = copy.open(QIODevice::WriteOnly);
    if (written)
        written = co_await readFileInPieces(
            from, [&](const QByteArray &piece) { return copy.write(piece) == piece.size(); });
    // Unless committed, the half-written copy is discarded and `to` stays as it was.
    if (!written || !copy.commit()) {
        reportFailure(QStringLiteral("Error copying %1 to %2").arg(from, to), {copy.errorString()});
        co_return false;
    }
    co_return true;
}

bool writeFileReplacing(const QString &to, const QByteArray &content) {
    // The content is complete on disk under a name of its own (the save file syncs it), then
    // takes `to`'s name in a rename that is itself made lasting.
    const QString written = to + QStringLiteral(".new");
    QSaveFile file(written);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        reportFailure(QStringLiteral("Error writing ") + to, {file.errorString()});
        return false;
    }
    QString error;
    if (!platform::replaceFileDurably(written, to, &error)) {
        QFile::remove(written);
        reportFailure(QStringLiteral("Error writing ") + to, {error});
        return false;
    }
    return true;
}

bool moveFileReplacing(const QString &from, const QString &to) {
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error) {
        reportFailure(QStringLiteral("Error moving %1 to %2").arg(from, to),
                      {QString::fromStdString(error.message())});
        return false;
    }
    return true;
}

} // namespace zemtal
