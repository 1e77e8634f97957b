#pragma once

#include "core/support/panel_log.h"

#include <QCoroTask>
#include <QWidget>

namespace zemtal {

class BusyLayer;
class MainScreen;

inline const QString applicationTitle = QStringLiteral("Zemtal Access Control");

// The application window: the main screen and nothing else; notification bars and
// dialogs are laid over it.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);

    MainScreen *mainScreen() const { return _mainScreen; }

protected:
    // Closing waits while a customer change or an update is unfinished: cut off, a change the
    // validator took would never reach the journal, or the doors would stay without a validator.
    void closeEvent(QCloseEvent *event) override;

private:
    MainScreen *_mainScreen;
    BusyLayer *_saving;
};

// Brings the window to its normal state at 1000 x 815 with its title, shows it and gives it
// the focus, once the event loop runs. Where its frame would not fit the screen's available
// area, it is made smaller and moved into it, and again whenever it goes to another screen or
// its screen's area changes. A window deleted before then is left alone.
QCoro::Task<> prepareWindow(QWidget *window);

// Where the panel logs: the log file in the work directory, or nowhere when the work
// directory can't be made (the console still has every line).
QString panelLogPath();

} // namespace zemtal
