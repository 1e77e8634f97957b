#pragma once

#include "utils/toast.h"

#include <QWidget>

class QLabel;
class QPropertyAnimation;

namespace zemtal {

// One notification bar: slides in, stays 2 s, slides out; a downward swipe removes it.
class ToastBar : public QWidget {
    Q_OBJECT
public:
    ToastBar(ToastKind kind, const QString &message, QWidget *window);

    ToastKind kind() const { return _kind; }
    QString message() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void slideOut();
    int shownY() const;
    // Width and height for the window's present width.
    void fitToWindow();
    int centredX() const;

    ToastKind _kind;
    QLabel *_label;
    QPropertyAnimation *_slide;
    int _pressY = -1;
    bool _leaving = false;
};

} // namespace zemtal
