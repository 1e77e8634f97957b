#pragma once

// What the synchronisation tests look at on the synchronisation page.

#include "gui/common/hikvision_widget.h"

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace zemtal::test {

inline QPushButton *syncButton(QWidget &page) {
    return page.findChild<QPushButton *>(QStringLiteral("syncButton"));
}

// The refusals the page shows, one line each, and the buttons that drop them, in order.
inline QStringList refusalLines(QWidget &page) {
    QStringList lines;
    for (const auto *line : page.findChildren<QLabel *>(QStringLiteral("refusalText"))) {
        if (line->isVisible())
            lines.append(line->text());
    }
    return lines;
}
inline QList<QPushButton *> dropButtons(QWidget &page) {
    QList<QPushButton *> buttons;
    for (auto *button : page.findChildren<QPushButton *>(QStringLiteral("dropRefusalButton"))) {
        if (button->isVisible())
            buttons.append(button);
    }
    return buttons;
}

// The pending count on a terminal's tile; none while the panel shows no tile for it.
inline std::optional<qsizetype> pendingOn(QWidget &page, const char *address) {
    const auto *tile = page.findChild<HikvisionWidget *>(QStringLiteral("hikvisionWidget:") +
                                                         QLatin1String(address));
    if (!tile || !tile->delivery())
        return std::nullopt;
    return tile->delivery()->pending;
}

} // namespace zemtal::test
