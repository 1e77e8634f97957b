#include "gui/customers/terminal_choice.h"

#include "core/devices/reachability_watch.h"
#include "gui/theme/theme.h"

#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace zemtal {

namespace {

// A dot in the state's colour, which still tells when a long name cuts the mark.
QIcon stateDot(const QColor &colour) {
    QPixmap dot(12, 12);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(dot);
}

QColor stateColour(const ReachabilityWatch &watch) {
    const auto known = watch.lastKnown();
    return !known ? theme::muted : known->reachable ? theme::success : theme::danger;
}

QString markedName(const Device &terminal, const ReachabilityWatch &watch) {
    const auto known = watch.lastKnown();
    const QString mark = !known             ? QStringLiteral("comprobando…")
                         : known->reachable ? QStringLiteral("en línea")
                                            : QStringLiteral("sin conexión");
    return terminal.name + QStringLiteral(" — ") + mark;
}

} // namespace

TerminalChoice::TerminalChoice(QWidget *parent)
    : QComboBox(parent) {
    setObjectName(QStringLiteral("deviceChoice"));
    setAccessibleName(QStringLiteral("Dispositivo"));
    setPlaceholderText(QStringLiteral("Seleccionar dispositivo"));
    setFont(theme::font(theme::TextSize::Small));
    setStyleSheet(
        QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 7px 8px; }"
                       "QComboBox:disabled { color: %4; }"
                       "QComboBox::drop-down { border: none; width: 26px; }"
                       "QComboBox::down-arrow { image: url(:/images/expand_more.svg); width: 16px;"
                       " height: 16px; }"
                       "QComboBox QAbstractItemView { color: %1; background: %2;"
                       " selection-background-color: %5; }")
            .arg(theme::text.name(), theme::field.name(), theme::fieldBorder.name(),
                 theme::muted.name(), theme::fieldSelection.name()));
}

void TerminalChoice::showTerminals(const QList<Device> &terminals,
                                   const std::optional<Device> &chosen) {
    if (terminals != _terminals) {
        qDeleteAll(_watches);
        _watches.clear();
        _terminals = terminals;
        for (const Device &terminal : terminals) {
            auto *watch = new ReachabilityWatch(terminal.ip, this);
            connect(watch, &ReachabilityWatch::lastKnownChanged, this,
                    &TerminalChoice::markEntries);
            _watches.append(watch);
            if (isVisible())
                watch->start();
        }
    }
    const QSignalBlocker quiet(this);
    clear();
    for (const Device &terminal : terminals) {
        addItem(terminal.name);
        setItemData(count() - 1, terminal.name + QLatin1Char('\n') + terminal.ip, Qt::ToolTipRole);
    }
    markEntries();
    // The entry of the chosen terminal: the first of its name.
    int current = -1;
    for (qsizetype index = 0; chosen && index < terminals.size() && current < 0; ++index)
        if (terminals.at(index).name == chosen->name)
            current = int(index);
    setCurrentIndex(current);
    setEnabled(!terminals.isEmpty());
}

QString TerminalChoice::nameAt(int index) const {
    return _terminals.value(index).name;
}

bool TerminalChoice::isOffline(const Device &terminal) const {
    const qsizetype index = _terminals.indexOf(terminal);
    if (index < 0)
        return false;
    const auto known = _watches.at(index)->lastKnown();
    return known && !known->reachable;
}

void TerminalChoice::showEvent(QShowEvent *event) {
    QComboBox::showEvent(event);
    for (ReachabilityWatch *watch : std::as_const(_watches))
        watch->start();
}

void TerminalChoice::markEntries() {
    for (qsizetype index = 0; index < _terminals.size() && index < count(); ++index) {
        const ReachabilityWatch &watch = *_watches.at(index);
        setItemText(int(index), markedName(_terminals.at(index), watch));
        setItemIcon(int(index), stateDot(stateColour(watch)));
    }
    setToolTip(currentIndex() >= 0 ? itemData(currentIndex(), Qt::ToolTipRole).toString()
                                   : QString());
}

} // namespace zemtal
