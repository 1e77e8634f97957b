#pragma once

#include "gui/common/device_panel.h"

namespace zemtal {

class TerminalDeliveries;

// The panel of the face-recognition terminals. Each tile tells where the changes owed to its
// terminal stand, following the journal, the runs and the refills as they change. On the home
// page it has a title; on the synchronisation page it has none, and a "Recargar clientes"
// button under each tile asks for the terminal to be refilled.
class HikvisionsStatus : public DevicePanel {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Dispositivos de reconocimiento facial");

    enum class Place { Home, SyncPage };
    explicit HikvisionsStatus(Place place = Place::Home, QWidget *parent = nullptr);

signals:
    // "Recargar clientes" was pressed under the terminal's tile.
    void refillRequested(const zemtal::Device &terminal);

protected:
    QWidget *makeTile(const Device &device) override;

private:
    void showDeliveries();

    Place _place;
    TerminalDeliveries *_deliveries;
};

} // namespace zemtal
