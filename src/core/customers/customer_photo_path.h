#pragma once

#include <QString>

namespace zemtal {

// The photo file of the customer with this id: <folder>/<id>.jpg. Ids come from the validator,
// so only an id that stands as a plain file name names a photo: one that holds a slash, a
// backslash, a drive colon or a NUL, or is empty or only dots, gives an empty path.
QString customerPhotoPath(const QString &imagesFolder, const QString &id);

// The folder of the customers' photos; empty without a work directory, once "Error finding the
// customers' photos" and why are on the console.
QString customerPhotosFolder();

} // namespace zemtal
