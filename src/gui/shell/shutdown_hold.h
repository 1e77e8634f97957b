#pragma once

// Windows Update's restart ends a Qt program on WM_ENDSESSION without its close event, so
// "Guardando cambios…" never runs: while a customer change, or an update between its stop and
// its start, is unfinished, the system is asked to wait, with the reason shown, and the
// session's end is refused; once the work is done it may go.

#include <QObject>
#include <QString>

class QSessionManager;
class QWidget;

namespace zemtal {

inline const QString shutdownHoldReason = QStringLiteral("Guardando un cambio de cliente");

class ShutdownHold : public QObject {
    Q_OBJECT
public:
    explicit ShutdownHold(QWidget *window);

    // Whether the system is being asked to wait now.
    bool holding() const { return _heldFor != 0; }

private:
    void hold();
    void letGo();
    void sessionEnding(QSessionManager &session);

    QWidget *_window;
    quintptr _heldFor = 0; // the native window the hold was asked for
};

} // namespace zemtal
