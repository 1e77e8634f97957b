#pragma once

#include "gui/kit/toast.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

namespace zemtal {

// One notification bar: slides in, stays, slides out (see ToastTimings); a downward swipe
// removes it.
// Shown over a dialog that covers the window, it moves to the window when the dialog closes.
class ToastBar : public QWidget {
    Q_OBJECT
public:
    // `over`: the window, or a dialog covering it; `window`: where the bar finishes its time.
    ToastBar(ToastKind kind, const QString &message, QWidget *over, QWidget *window);

    ToastKind kind() const { return _kind; }
    QString message() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void slideOut();
    void moveToWindow();
    void placeAt(int y);
    int shownY() const;
    // Width and height for the window's present width.
    void fitToWindow();
    int centredX() const;

    ToastKind _kind;
    QPointer<QWidget> _window;
    QLabel *_label;
    QPropertyAnimation *_slide;
    int _pressY = -1;
    bool _leaving = false;
};

} // namespace zemtal
