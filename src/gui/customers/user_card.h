#pragma once

// One customer in the grid of the customers page: the face photo (or a placeholder), the
// "#id" badge, beneath it where a change is still owed, the delete button and the name band.
// Painted by the grid's delegate; there is no widget per customer.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace zemtal::user_card {

// What stands where the photo goes.
enum class PhotoState {
    Pending, // not decoded yet: an empty photo-sized box
    Photo,   // the prepared photo
    Missing, // no file, or not an image: the person-off placeholder
};

// The box of the photo in a cell of the given size: 250 x 300, smaller in a smaller cell.
QSize photoBox(QSize cell);
// The card within its cell: at the top, centred across it.
QRect cardRect(const QRect &cell, PhotoState state);
// The delete button within a card.
QRect deleteButtonRect(const QRect &card);

// Decodes the photo file at the drawn size (covering `box`, cropped at its edges), blurs the
// part behind the name band and rounds the corners. A null image when the file is missing or
// holds no image. Runs off the UI thread.
QImage preparePhoto(const QString &path, QSize box, qreal devicePixelRatio);

// What the card shows of a customer.
struct CardText {
    QString id;
    QString name;
    QString delivery; // a change still owed to terminals; empty when none is
    bool refused = false;
};

// Paints the card into `cell`. `photo` is used only when the state is Photo.
void paint(QPainter &painter, const QRect &cell, const CardText &text, PhotoState state,
           const QImage &photo);

} // namespace zemtal::user_card
