#include "gui/theme/style_sheets.h"

#include "gui/theme/theme.h"

namespace zemtal::sheets {

namespace {

// A colour as a style sheet writes it, with its opacity: #AARRGGBB.
QString written(const QColor &colour) {
    return colour.name(QColor::HexArgb);
}

} // namespace

QString scrollBar(const ScrollBar &look) {
    return QStringLiteral(
               "QScrollBar:vertical { background: %1; width: 8px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %2; border-radius: 4px;"
               " min-height: %3px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(written(look.track), written(look.handle))
        .arg(look.minimumHandleLength);
}

QString textField(const QColor &background) {
    return QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3;"
                          " border-radius: 8px; padding: 8px; }"
                          "QLineEdit:focus { border-color: %4; }")
        .arg(written(theme::text), written(background), written(theme::fieldBorder),
             written(theme::accent));
}

QString filledButton(const FilledButton &look) {
    QString sheet = QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                   " border-radius: %3px; padding: %4px %5px; }")
                        .arg(written(look.text), written(look.fill))
                        .arg(look.cornerRadius)
                        .arg(look.verticalPadding)
                        .arg(look.sidePadding);
    if (look.pressedFill.isValid())
        sheet += QStringLiteral("QPushButton:pressed { background: %1; }")
                     .arg(written(look.pressedFill));
    if (look.disabledFill.isValid())
        sheet += QStringLiteral("QPushButton:disabled { background: %1; }")
                     .arg(written(look.disabledFill));
    return sheet;
}

QString flatButton(const FlatButton &look) {
    QString box =
        QStringLiteral("background: transparent; border-radius: %1px; padding: %2px %3px;")
            .arg(look.cornerRadius)
            .arg(look.verticalPadding)
            .arg(look.sidePadding);
    if (look.text.isValid())
        box += QStringLiteral(" color: %1;").arg(written(look.text));
    box += look.outlined ? QStringLiteral(" border: 1px solid %1;").arg(written(look.text))
                         : QStringLiteral(" border: none;");
    QString sheet = QStringLiteral("%1 { %2 }").arg(look.widget, box);
    if (look.hoverFill.isValid())
        sheet += QStringLiteral("%1:hover { background: %2; }")
                     .arg(look.widget, written(look.hoverFill));
    if (look.pressedFill.isValid())
        sheet += QStringLiteral("%1:pressed { background: %2; }")
                     .arg(look.widget, written(look.pressedFill));
    return sheet;
}

QString transparentBackground(const QString &widget) {
    return QStringLiteral("%1 { background: transparent; }").arg(widget);
}

} // namespace zemtal::sheets
