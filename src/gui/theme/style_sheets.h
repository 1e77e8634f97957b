#pragma once

// Style sheets that several widgets share, made from the theme's colours. Each is set on the
// widgets it styles, never on the application: an application-wide sheet would restyle every
// stock widget as well.

#include <QColor>
#include <QString>

namespace zemtal::sheets {

// A thin vertical scroll bar without arrows: a rounded handle on a plain track.
struct ScrollBar {
    QColor track; // transparent: what lies beneath shows through
    QColor handle;
    int minimumHandleLength = 0;
};
QString scrollBar(const ScrollBar &look);

// A one-line text field: a rounded box whose thin border turns amber while it has the focus.
QString textField(const QColor &background);

// A push button filled with one colour, without a border.
struct FilledButton {
    QColor fill;
    QColor text;
    int cornerRadius = 0;
    int verticalPadding = 0;
    int sidePadding = 0;
    QColor pressedFill = {};  // none: the fill stays while the button is held down
    QColor disabledFill = {}; // none: a disabled button keeps its fill
};
QString filledButton(const FilledButton &look);

// A button without a fill of its own: its text (and, outlined, a thin border) in one colour, and
// a fill while pointed at or held down.
struct FlatButton {
    QString widget = QStringLiteral("QPushButton"); // the button's class, as the sheet names it
    QColor text = {};                               // none: the button's own
    bool outlined = false;
    int cornerRadius = 0;
    int verticalPadding = 0;
    int sidePadding = 0;
    QColor hoverFill = {};
    QColor pressedFill = {};
};
QString flatButton(const FlatButton &look);

// Lets what lies beneath a widget of this class (a list, a scroll area) show through.
QString transparentBackground(const QString &widget);

} // namespace zemtal::sheets
