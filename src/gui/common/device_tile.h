#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QList>

#include <chrono>

namespace zemtal {

class Fade;
class ReachabilityWatch;

// What the door controller and terminal tiles share: a column 130 wide holding a picture and
// lines of text (wide enough for a state in two lines), the device's reachability checked by ping
// every 10 seconds (unless changed) from its first showing while the tile lives, a faint background
// under the pointer, and the device's own web page on click. A new tile shows what the program last
// learnt of the device at once, marked as being checked until its own first check answers; an
// unreachable device says since when. The tooltip holds every line whole.
class DeviceTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int columnWidth = 130;

    // The time between two checks; a change made while checks run restarts the wait for the
    // next one.
    void setCheckPeriod(std::chrono::milliseconds period);

    const QString &name() const { return _name; }
    // The device answered the last check known of it, this tile's or an earlier one's.
    bool isOnline() const;
    // This tile's own first check has answered.
    bool isConfirmed() const;
    // The lines under the picture, as drawn (uncut).
    QStringList lineTexts() const;

    // A smaller picture, for a page short of height.
    void setCompact(bool compact);

    QSize sizeHint() const override;

protected:
    struct Line {
        QString text;
        QFont font;
        QColor colour;
        int maxLines = 1; // wrapped at words up to this many lines, then cut
    };

    // pageLabel names the device's page in the notification shown when it cannot be opened.
    DeviceTile(QString address, QString name, QString pageLabel, QWidget *parent);

    bool isCompact() const { return _compact; }
    virtual QSize pictureSize() const = 0;
    virtual int gapBelowPicture() const = 0;
    virtual void paintPicture(QPainter &painter, const QRect &area) const = 0;
    // The name, the address and what is known of the reachability; a tile may append its own.
    virtual QList<Line> lines() const;

    static QFont nameFont();
    static QFont detailFont();

    // What a line shows changed: new tooltip, size and picture.
    void showLines();

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static int lineHeight(const Line &line);
    void openDevicePage();

    QString _address;
    QString _name;
    QString _pageLabel;
    ReachabilityWatch *_reachability;
    Fade *_hover;
    bool _compact = false;
};

} // namespace zemtal
