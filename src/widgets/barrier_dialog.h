#pragma once

#include <QDialog>

namespace zemtal {

// A modal dialog laid over the whole application window: the window is dimmed and the
// dialog's panel sits in the middle on a dark card with rounded corners, with no frame or
// margin of the dialog's own.
class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    enum class OutsideClick { Closes, Ignored };

    // `over`: any widget of the window to cover. `panel` becomes the dialog's child.
    BarrierDialog(QWidget *over, QWidget *panel, OutsideClick outsideClick);

    QWidget *panel() const { return _panel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void coverWindow();

    QWidget *_panel;
    OutsideClick _outsideClick;
};

} // namespace zemtal
