#include "ui/theme.h"

namespace zemtal::theme {

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result;
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

} // namespace zemtal::theme
