#pragma once

// The look shared by every screen: colours that carry a meaning, and font helpers.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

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

// Text in one font and colour. Always plain text: labels show customers' names, which must
// never be read as markup.
QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent);

// The colour a widget draws its text in.
void setTextColour(QWidget *widget, const QColor &colour);

// Fills a widget's background with one colour (a page's black, say).
void fillBackground(QWidget *widget, const QColor &colour);

} // namespace zemtal::theme
