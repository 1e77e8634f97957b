#pragma once

#include <QWidget>

namespace zemtal {

// A dark, partly transparent layer over the whole of its parent that takes every click and
// shows a progress indicator above a text. Hidden until shown.
class BusyLayer : public QWidget {
    Q_OBJECT
public:
    BusyLayer(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace zemtal
