#pragma once

#include "gui/theme/theme.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zemtal {

// The few numbers in which busy layers differ. The defaults suit a panel with rounded corners.
struct BusyLook {
    int spinnerDiameter = 48;
    int spinnerStroke = 4;
    theme::TextSize textSize = theme::TextSize::Message;
    int spacing = 16; // between spinner and text
    int alpha = 180;  // of the black layer, 0..255
    int cornerRadius = 14;
};

// A dark, partly transparent layer over the whole of its parent, with an amber spinner above
// a text, while a long operation runs. Hidden until shown. While it shows, nothing it covers
// can be used: it takes every pointer event, and it holds the keyboard focus so no key press
// or Tab reaches the widgets beneath, which keep their look under the dimming.
class BusyLayer : public QWidget {
    Q_OBJECT
public:
    BusyLayer(const QString &text, QWidget *parent, const BusyLook &look = {});

    // A second, smaller line under the text, for what to do meanwhile; none while empty.
    void setDetail(const QString &detail);
    // A button under the lines, for giving the operation up. A click presses it, never a key:
    // a Space meant for the button beneath, pressed as the layer shows, must not.
    QPushButton *addButton(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool covers(const QWidget *widget) const;
    void keepFocusOffCovered(QWidget *now);

    BusyLook _look;
    QVBoxLayout *_column;
    QLabel *_detail;
    QPointer<QWidget> _focusBefore; // handed the focus back when the layer hides
};

} // namespace zemtal
