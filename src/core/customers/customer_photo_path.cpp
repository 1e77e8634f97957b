#include "core/customers/customer_photo_path.h"

#include "core/support/console_report.h"
#include "core/support/directory_utils.h"

namespace zemtal {

namespace {

bool isPlainFileName(const QString &id) {
    for (const QChar character : id) {
        if (character == QLatin1Char('/') || character == QLatin1Char('\\') ||
            character == QLatin1Char(':') || character.isNull())
            return false;
    }
    const bool onlyDots = id.count(QLatin1Char('.')) == id.size();
    return !onlyDots;
}

} // namespace

QString customerPhotoPath(const QString &imagesFolder, const QString &id) {
    if (imagesFolder.isEmpty() || !isPlainFileName(id))
        return {};
    return joinPath(imagesFolder, id + QStringLiteral(".jpg"));
}

QString customerPhotosFolder() {
    try {
        return getUsersImagesPath();
    } catch (const FileSystemError &error) {
        reportFailure(QStringLiteral("Error finding the customers' photos"),
                      {QString::fromUtf8(error.what())});
        return {};
    }
}

} // namespace zemtal
