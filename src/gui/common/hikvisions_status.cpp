#include "gui/common/hikvisions_status.h"

#include "core/devices/devices_service.h"
#include "core/journal/terminal_delivery.h"
#include "gui/common/hikvision_widget.h"
#include "gui/common/journal_damage_notice.h"
#include "gui/common/unsettled_notice.h"

#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zemtal {

namespace {

std::optional<TerminalDelivery> deliveryOf(const TerminalDeliveries &deliveries,
                                           std::int64_t terminalId) {
    if (!deliveries.known())
        return std::nullopt; // no count before the journal has been read
    return deliveries.of(terminalId);
}

// What the journal can't show in the counts: a damaged file mended, changes awaiting
// confirmation. One line of the panel, empty while neither applies.
QWidget *journalNotices(QWidget *parent) {
    auto *notices = new QWidget(parent);
    auto *rows = new QVBoxLayout(notices);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addWidget(new JournalDamageNotice(notices));
    rows->addWidget(new UnsettledNotice(notices));
    return notices;
}

} // namespace

HikvisionsStatus::HikvisionsStatus(Place place, QWidget *parent)
    : DevicePanel(place == Place::Home ? title : QString(), DeviceList::Terminals, parent)
    , _place(place)
    , _deliveries(new TerminalDeliveries(this)) {
    setObjectName(QStringLiteral("hikvisionsStatus"));
    addAboveTiles(journalNotices(this));
    connect(_deliveries, &TerminalDeliveries::changed, this, &HikvisionsStatus::showDeliveries);
    reload();
}

void HikvisionsStatus::showDeliveries() {
    for (HikvisionWidget *tile : findChildren<HikvisionWidget *>())
        tile->setDelivery(deliveryOf(*_deliveries, tile->terminalId()));
}

QWidget *HikvisionsStatus::makeTile(const Device &device) {
    auto *tile = new HikvisionWidget(device, deliveryOf(*_deliveries, device.id));
    if (_place == Place::Home)
        return tile;
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addWidget(tile, 0, Qt::AlignHCenter);
    auto *refill = new QPushButton(QStringLiteral("Recargar clientes"), column);
    refill->setObjectName(QStringLiteral("refillButton:") + device.ip);
    refill->setAccessibleName(refill->text() + QStringLiteral(" ") + device.name);
    refill->setCursor(Qt::PointingHandCursor);
    refill->setFont(theme::font(theme::TextSize::Small, QFont::Medium));
    refill->setStyleSheet(sheets::filledButton({.fill = theme::accent,
                                                .text = theme::textOnAccent,
                                                .cornerRadius = 6,
                                                .verticalPadding = 6,
                                                .sidePadding = 10}));
    connect(refill, &QPushButton::clicked, this, [this, device] { emit refillRequested(device); });
    rows->addWidget(refill, 0, Qt::AlignHCenter);
    return column;
}

} // namespace zemtal
