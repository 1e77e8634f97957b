#pragma once

// What the synchronisation tests look at on the synchronisation page.

#include "widgets/hikvision_widget.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

namespace zemtal::test {

inline QPushButton *syncButton(QWidget &page) {
    return page.findChild<QPushButton *>(QStringLiteral("syncButton"));
}

// The pending count on a terminal's tile; none while the panel shows no tile for it.
inline std::optional<qsizetype> pendingOn(QWidget &page, const char *address) {
    const auto *tile = page.findChild<HikvisionWidget *>(QStringLiteral("hikvisionWidget:") +
                                                         QLatin1String(address));
    return tile ? tile->pendingCount() : std::nullopt;
}

} // namespace zemtal::test
