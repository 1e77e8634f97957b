#pragma once

// Keeping the window inside the screen it is on: a small screen, a large scale factor and the
// taskbar leave less room than the window was made for.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QScreen;
class QWidget;

namespace zemtal {

// Makes a window too large for its screen's available area smaller, never larger, so that its
// frame fits there.
void shrinkIntoScreen(QWidget *window);
// The same, then moves its frame into the available area.
void fitIntoScreen(QWidget *window);

// Fits a shown window again, as at start, when it goes to another screen (another scale factor,
// another size) or its screen's available area changes; once it has stayed still a moment, so
// that a window dragged across screens is not pulled from under the pointer.
class ScreenFit : public QObject {
    Q_OBJECT
public:
    explicit ScreenFit(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followScreen(QScreen *screen);

    QWidget *_window;
    QPointer<QScreen> _screen;
    QTimer _settled;
    bool _due = false; // a change came that has not been fitted yet
};

} // namespace zemtal
