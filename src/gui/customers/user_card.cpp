#include "gui/customers/user_card.h"

#include "core/support/bounded_file.h"
#include "core/support/string_utils.h"
#include "gui/kit/blur.h"
#include "gui/theme/customer_icons.h"
#include "gui/theme/icons.h"
#include "gui/theme/theme.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zemtal::user_card {

namespace {

constexpr QSize photoSize{250, 300};
constexpr QSize placeholderSize{300, 220};
constexpr int cornerRadius = 8;
constexpr int bandHeight = 44;
constexpr qreal bandBlur = 10;
constexpr int edgeMargin = 8;
constexpr int badgePaddingX = 8;
constexpr int badgePaddingY = 4;
constexpr int deleteButtonSize = 32;
constexpr int deleteIconSize = 20;
constexpr int placeholderIconSize = 100;
constexpr int nameSidePadding = 10;
const QColor badgeBackground = theme::withAlpha(theme::accent, 210);
const QColor deleteBackground = theme::withAlpha(theme::danger, 190);
const QColor pendingBackground = theme::withAlpha(theme::page, 200);
const QColor refusedBackground = theme::withAlpha(theme::danger, 225);

QRect bandRect(const QRect &card) {
    return {card.left(), card.bottom() + 1 - bandHeight, card.width(), bandHeight};
}

// A badge at the card's left, `top` down from its top edge, beside the delete button or below
// it.
void paintBadge(QPainter &painter, const QRect &card, int top, const QString &text,
                const QColor &background, const QColor &colour) {
    const QFont font = theme::font(theme::TextSize::Fine, QFont::Bold);
    const QFontMetrics metrics(font);
    const bool besideButton = top < edgeMargin + deleteButtonSize;
    const int room = card.width() - 2 * edgeMargin -
                     (besideButton ? edgeMargin + deleteButtonSize : 0) - 2 * badgePaddingX;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    const QRect badge(card.left() + edgeMargin, card.top() + top,
                      metrics.horizontalAdvance(shown) + 2 * badgePaddingX,
                      metrics.height() + 2 * badgePaddingY);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(badge, 6, 6);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(badge, Qt::AlignCenter, shown);
}

void paintDeleteButton(QPainter &painter, const QRect &card) {
    const QRect button = deleteButtonRect(card);
    painter.setPen(Qt::NoPen);
    painter.setBrush(deleteBackground);
    painter.drawEllipse(button);
    const QPixmap icon = icons::cached(icons::deleteForever, {deleteIconSize, deleteIconSize},
                                       QColor(), painter.device()->devicePixelRatioF());
    const QPoint offset((deleteButtonSize - deleteIconSize) / 2,
                        (deleteButtonSize - deleteIconSize) / 2);
    painter.drawPixmap(button.topLeft() + offset, icon);
}

void paintNameBand(QPainter &painter, const QRect &card, const QString &name) {
    const QRect band = bandRect(card);
    QLinearGradient shade(band.bottomLeft(), band.topLeft());
    shade.setColorAt(0, theme::withAlpha(theme::page, 128));
    shade.setColorAt(1, theme::withAlpha(theme::page, 0));
    // The band's bottom corners follow the card's.
    painter.save();
    painter.setClipRect(band);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    painter.restore();

    const QFont font = theme::font(theme::TextSize::Message);
    const QRect textArea = band.adjusted(nameSidePadding, 0, -nameSidePadding, 0);
    painter.setFont(font);
    painter.setPen(theme::text);
    painter.drawText(
        textArea, Qt::AlignCenter,
        QFontMetrics(font).elidedText(capitalizeEachWord(name), Qt::ElideRight, textArea.width()));
}

} // namespace

QSize photoBox(QSize cell) {
    return photoSize.boundedTo(cell);
}

QRect cardRect(const QRect &cell, PhotoState state) {
    const QSize size = state == PhotoState::Missing ? placeholderSize.boundedTo(cell.size())
                                                    : photoBox(cell.size());
    return {cell.left() + (cell.width() - size.width()) / 2, cell.top(), size.width(),
            size.height()};
}

QRect deleteButtonRect(const QRect &card) {
    return {card.right() + 1 - edgeMargin - deleteButtonSize, card.top() + edgeMargin,
            deleteButtonSize, deleteButtonSize};
}

QImage preparePhoto(const QString &path, QSize box, qreal devicePixelRatio) {
    // The validator writes the photos: a FIFO or a device there must not hold a decoding
    // thread, nor a huge file take its time.
    QByteArray bytes;
    try {
        bytes = readBoundedFile(path, maxPictureBytes);
    } catch (const std::runtime_error &) {
        return {}; // as a missing photo: the card shows its placeholder
    }
    QBuffer file(&bytes);
    QImageReader reader(&file);
    const QSize pixels = box * devicePixelRatio;
    const QSize source = reader.size();
    if (!source.isValid() || pixels.isEmpty())
        return {};
    // Decode straight at the size that covers the box; JPEG decoding scales while reading.
    reader.setScaledSize(source.scaled(pixels, Qt::KeepAspectRatioByExpanding));
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return {};
    const QRect crop((decoded.width() - pixels.width()) / 2,
                     (decoded.height() - pixels.height()) / 2, pixels.width(), pixels.height());
    QImage covered = decoded.copy(crop).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int bandPixels = qRound(bandHeight * devicePixelRatio);
    gaussianBlur(covered, QRect(0, covered.height() - bandPixels, covered.width(), bandPixels),
                 bandBlur * devicePixelRatio);

    QImage rounded(pixels, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    const qreal radius = cornerRadius * devicePixelRatio;
    outline.addRoundedRect(QRectF(rounded.rect()), radius, radius);
    painter.setClipPath(outline);
    painter.drawImage(0, 0, covered);
    painter.end();
    rounded.setDevicePixelRatio(devicePixelRatio);
    return rounded;
}

void paint(QPainter &painter, const QRect &cell, const CardText &text, PhotoState state,
           const QImage &photo) {
    const QRect card = cardRect(cell, state);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (state) {
    case PhotoState::Photo:
        painter.drawImage(card.topLeft(), photo);
        break;
    case PhotoState::Pending:
    case PhotoState::Missing: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state == PhotoState::Missing ? theme::photoMissing : theme::photoPending);
        painter.drawRoundedRect(card, cornerRadius, cornerRadius);
        if (state == PhotoState::Missing) {
            const int side = qMin(placeholderIconSize, qMin(card.width(), card.height()));
            const QPixmap icon = icons::cached(icons::personOff, {side, side}, QColor(),
                                               painter.device()->devicePixelRatioF());
            painter.drawPixmap(card.left() + (card.width() - side) / 2,
                               card.top() + (card.height() - side) / 2, icon);
        }
        break;
    }
    }
    paintBadge(painter, card, edgeMargin, QLatin1Char('#') + text.id, badgeBackground,
               theme::textOnAccent);
    // Below the delete button, with the card's width for itself.
    if (!text.delivery.isEmpty())
        paintBadge(painter, card, edgeMargin + deleteButtonSize + edgeMargin / 2, text.delivery,
                   text.refused ? refusedBackground : pendingBackground,
                   text.refused ? theme::text : theme::accent);
    paintDeleteButton(painter, card);
    paintNameBand(painter, card, text.name);
    painter.restore();
}

} // namespace zemtal::user_card
