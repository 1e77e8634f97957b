#include "face_image.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <array>

namespace zemtal::sim {

namespace {

const std::array<QColor, 6> skinTones{QColor(255, 224, 196), QColor(241, 194, 155),
                                      QColor(224, 172, 125), QColor(198, 134, 90),
                                      QColor(141, 85, 54),   QColor(96, 60, 40)};
const std::array<QColor, 6> hairColours{QColor(20, 16, 14),    QColor(70, 45, 25),
                                        QColor(120, 80, 40),   QColor(200, 160, 90),
                                        QColor(150, 150, 150), QColor(160, 50, 20)};

QColor randomColour(QRandomGenerator &random, int low, int high) {
    return QColor(random.bounded(low, high), random.bounded(low, high), random.bounded(low, high));
}

template <typename T, std::size_t N>
const T &pick(QRandomGenerator &random, const std::array<T, N> &from) {
    return from[random.bounded(static_cast<quint32>(N))];
}

} // namespace

QByteArray drawFaceJpeg(quint32 seed, int side) {
    QRandomGenerator random(seed);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(randomColour(random, 90, 230));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 100.0, side / 100.0); // draw on a 100 × 100 canvas
    painter.setPen(Qt::NoPen);

    const QColor skin = pick(random, skinTones);
    const QColor hair = pick(random, hairColours);
    const double faceWidth = random.bounded(30, 40);
    const double faceHeight = random.bounded(42, 52);
    const QPointF centre(50 + random.bounded(-4, 5), 46 + random.bounded(-3, 4));

    // Shoulders in a shirt, then neck, hair behind the head, and the head.
    painter.setBrush(randomColour(random, 20, 220));
    painter.drawEllipse(QPointF(50, 108), 42, 30);
    painter.setBrush(skin.darker(110));
    painter.drawRect(QRectF(centre.x() - 7, centre.y() + faceHeight / 2 - 6, 14, 18));
    painter.setBrush(hair);
    const double hairVolume = random.bounded(2, 9);
    painter.drawEllipse(centre + QPointF(0, -4), faceWidth / 2 + hairVolume / 2,
                        faceHeight / 2 + hairVolume / 2);
    painter.setBrush(skin);
    painter.drawEllipse(centre, faceWidth / 2, faceHeight / 2);
    // A fringe over the forehead, cut at a random height.
    painter.setBrush(hair);
    painter.drawChord(QRectF(centre.x() - faceWidth / 2, centre.y() - faceHeight / 2 - 2, faceWidth,
                             faceHeight * random.bounded(35, 60) / 100.0),
                      0, 180 * 16);

    // Eyes with irises, eyebrows.
    const double eyeGap = faceWidth * random.bounded(18, 26) / 100.0;
    const double eyeY = centre.y() + random.bounded(-2, 3);
    const QColor iris = randomColour(random, 30, 160);
    for (const double direction : {-1.0, 1.0}) {
        const QPointF eye(centre.x() + direction * eyeGap, eyeY);
        painter.setBrush(Qt::white);
        painter.drawEllipse(eye, 3.6, 2.2);
        painter.setBrush(iris);
        painter.drawEllipse(eye, 1.5, 1.5);
        painter.setPen(QPen(hair.darker(120), 1.2, Qt::SolidLine, Qt::RoundCap));
        const double tilt = random.bounded(-15, 16) / 10.0;
        painter.drawLine(eye + QPointF(-3.5, -4 + direction * tilt),
                         eye + QPointF(3.5, -4 - direction * tilt));
        painter.setPen(Qt::NoPen);
    }

    // Nose and mouth: a curve whose bend makes the mood.
    painter.setPen(QPen(skin.darker(140), 1.0, Qt::SolidLine, Qt::RoundCap));
    const double noseLength = random.bounded(5, 10);
    painter.drawLine(QPointF(centre.x(), eyeY + 2),
                     QPointF(centre.x() + 1.5, eyeY + 2 + noseLength));
    painter.setPen(QPen(QColor(150, 60, 60), 1.4, Qt::SolidLine, Qt::RoundCap));
    const double mouthY = eyeY + noseLength + random.bounded(6, 10);
    const double mouthHalf = random.bounded(4, 8);
    QPainterPath mouth(QPointF(centre.x() - mouthHalf, mouthY));
    mouth.quadTo(QPointF(centre.x(), mouthY + random.bounded(-2, 6)),
                 QPointF(centre.x() + mouthHalf, mouthY));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mouth);
    painter.end();

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return jpeg;
}

} // namespace zemtal::sim
