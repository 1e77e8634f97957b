#include "gui/home/hikvisions_status.h"

#include "core/devices/devices_service.h"
#include "core/journal/pending_sync_count.h"
#include "gui/home/hikvision_widget.h"
#include "gui/home/journal_damage_notice.h"
#include "gui/home/unsettled_notice.h"

#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zemtal {

namespace {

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

HikvisionsStatus::HikvisionsStatus(QWidget *parent)
    : DevicePanel(title, &getAllHikvisions, parent) {
    setObjectName(QStringLiteral("hikvisionsStatus"));
    addAboveTiles(journalNotices(this));
    reload();
}

HikvisionsStatus::HikvisionsStatus(QList<SyncRegister> registers, QWidget *parent)
    : DevicePanel(QString(), &getAllHikvisions, parent)
    , _registers(std::move(registers)) {
    setObjectName(QStringLiteral("hikvisionsStatus"));
    addAboveTiles(journalNotices(this));
    reload();
}

void HikvisionsStatus::setRegisters(QList<SyncRegister> registers) {
    _registers = std::move(registers);
    reload();
}

QWidget *HikvisionsStatus::makeTile(const Device &device) {
    if (!_registers)
        return new HikvisionWidget(device.ip, device.name);
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addWidget(new HikvisionWidget(device.ip, device.name,
                                        countPendingSyncRegisters(*_registers, device.id)),
                    0, Qt::AlignHCenter);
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
