#pragma once

// The look shared by every screen: colours that carry a meaning, and font helpers.

#include <QColor>
#include <QFont>

namespace zemtal::theme {

inline const QColor black{0, 0, 0};
inline const QColor white{255, 255, 255};
inline const QColor grey{158, 158, 158};
inline const QColor darkGrey{0x61, 0x61, 0x61};
inline const QColor amber{0xFF, 0xC1, 0x07};
inline const QColor onlineGreen{0x1C, 0xFF, 0x24};
inline const QColor offlineRed{0xFF, 0x1C, 0x1C};
inline const QColor menuBackground{25, 25, 25};

// A font of the given logical pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace zemtal::theme
