#pragma once

#include "core/devices/device.h"
#include "gui/kit/confirmation_dialog.h"

namespace zemtal {

// Asks before a face capture on a terminal that did not answer its last check: the member
// would wait in front of it for nothing.
class OfflineCaptureDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    OfflineCaptureDialog(const Device &terminal, QWidget *over);
};

} // namespace zemtal
