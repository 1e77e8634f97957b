#include "ui/theme.h"

#include <QLabel>

namespace zemtal::theme {

QFont font(TextSize size, QFont::Weight weight) {
    QFont result;
    result.setPixelSize(int(size));
    result.setWeight(weight);
    return result;
}

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent) {
    auto *result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    setTextColour(result, colour);
    return result;
}

void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void fillBackground(QWidget *widget, const QColor &colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace zemtal::theme
