#pragma once

#include "core/devices/device.h"

#include <QComboBox>
#include <QList>

#include <optional>

namespace zemtal {

class ReachabilityWatch;

// The add form's choice of the terminal that captures the face. Each entry is marked with
// what is last known of its terminal ("Entrada — sin conexión"), checked by ping while the
// choice is shown; its tooltip gives the whole name and address.
class TerminalChoice : public QComboBox {
    Q_OBJECT
public:
    explicit TerminalChoice(QWidget *parent = nullptr);

    // Shows these terminals, the chosen one current; none chosen shows the hint.
    void showTerminals(const QList<Device> &terminals, const std::optional<Device> &chosen);
    // The name of the terminal of this entry.
    QString nameAt(int index) const;
    // The terminal did not answer the last check known of it.
    bool isOffline(const Device &terminal) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void markEntries();

    QList<Device> _terminals;
    QList<ReachabilityWatch *> _watches; // one per terminal, in their order
};

} // namespace zemtal
