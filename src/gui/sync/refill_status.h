#pragma once

#include "core/devices/device.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zemtal {

// The synchronisation page's lines about refilling a terminal: the refill going on, with its
// progress and "Cancelar recarga"; else what the last one came to, while it holds; else an
// unfinished refill found stored. The page asks it to word a refill that could not start.
class RefillStatus : public QWidget {
    Q_OBJECT
public:
    explicit RefillStatus(QWidget *parent = nullptr);

    // While the terminal's refill is being prepared (the customer list read).
    void showPreparing(const Device &terminal);
    // A line of its own in place of the others, until a refill starts.
    void showLine(const QString &line, bool failure);
    // The refill going on, else what the last one came to, else nothing.
    void showCurrent();

private:
    QCoro::Task<> showStored();

    QLabel *_line;
    QPushButton *_cancel;
};

} // namespace zemtal
