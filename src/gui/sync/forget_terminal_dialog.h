#pragma once

#include "core/devices/device.h"
#include "gui/kit/confirmation_dialog.h"

namespace zemtal {

// Asks whether to forget a terminal that config.json no longer lists, naming it and what it
// still lacks; "Sí, olvidar" accepts.
class ForgetTerminalDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    ForgetTerminalDialog(const Device &terminal, qsizetype pendingCount, QWidget *over);
};

} // namespace zemtal
