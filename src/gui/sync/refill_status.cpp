#include "gui/sync/refill_status.h"

#include "core/journal/refill_position.h"
#include "core/journal/terminal_refill.h"
#include "core/support/while_alive.h"
#include "gui/common/change_wording.h"
#include "gui/sync/refill_wording.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemtal {

RefillStatus::RefillStatus(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("refillStatus"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    _line = theme::label(QString(), theme::font(theme::TextSize::Large), theme::accent, this);
    _line->setObjectName(QStringLiteral("refillLine"));
    _line->setAlignment(Qt::AlignCenter);
    _line->setWordWrap(true);
    rows->addWidget(_line);
    _cancel = new QPushButton(QStringLiteral("Cancelar recarga"), this);
    _cancel->setObjectName(QStringLiteral("cancelRefillButton"));
    _cancel->setAccessibleName(_cancel->text());
    _cancel->setCursor(Qt::PointingHandCursor);
    _cancel->setFont(theme::font(theme::TextSize::Body, QFont::Medium));
    _cancel->setStyleSheet(sheets::filledButton({.fill = theme::danger,
                                                 .text = theme::text,
                                                 .cornerRadius = 6,
                                                 .verticalPadding = 8,
                                                 .sidePadding = 16}));
    rows->addWidget(_cancel, 0, Qt::AlignHCenter);

    auto &refill = TerminalRefill::instance();
    connect(_cancel, &QPushButton::clicked, &refill, &TerminalRefill::cancel);
    connect(&refill, &TerminalRefill::progressChanged, this, &RefillStatus::showCurrent);
    connect(&refill, &TerminalRefill::runningChanged, this, &RefillStatus::showCurrent);
    connect(&refill, &TerminalRefill::lastReportForgotten, this, &RefillStatus::showCurrent);
    showCurrent();
}

void RefillStatus::showPreparing(const Device &terminal) {
    showLine(QStringLiteral("Leyendo la lista de clientes para recargar el dispositivo %1…")
                 .arg(describeTerminal(terminal)),
             false);
}

void RefillStatus::showLine(const QString &line, bool failure) {
    _line->setText(line);
    theme::setTextColour(_line, failure ? theme::danger : theme::accent);
    _line->setVisible(!line.isEmpty());
    _cancel->hide();
}

void RefillStatus::showCurrent() {
    const TerminalRefill &refill = TerminalRefill::instance();
    if (refill.running()) {
        const RefillProgress &progress = refill.progress();
        // Until the list is read, the progress names no terminal yet.
        showLine(progress.total > 0 || !progress.terminal.name.isEmpty()
                     ? refillProgressLine(progress)
                     : QStringLiteral("Preparando la recarga de clientes…"),
                 false);
        _cancel->show();
        return;
    }
    const auto &report = refill.lastReport();
    if (!report) {
        showLine(QString(), false);
        // What a refill cut short left stored still holds.
        showStored();
        return;
    }
    const bool failed = report->outcome != RefillReport::Outcome::Completed &&
                        report->outcome != RefillReport::Outcome::Cancelled;
    showLine(refillReportLine(*report), failed);
}

QCoro::Task<> RefillStatus::showStored() {
    const std::optional<std::optional<RefillPosition>> stored =
        co_await whileAlive(this, readRefillPosition());
    // A line shown meanwhile is newer.
    if (!stored || !*stored || TerminalRefill::instance().running() || !_line->text().isEmpty())
        co_return;
    showLine(unfinishedRefillLine(**stored), false);
}

} // namespace zemtal
