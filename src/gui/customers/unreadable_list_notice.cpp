#include "gui/customers/unreadable_list_notice.h"

#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zemtal {

UnreadableListNotice::UnreadableListNotice(QWidget *parent)
    : QWidget(parent)
    , _retry(new QPushButton(QStringLiteral("Reintentar"), this)) {
    setObjectName(QStringLiteral("unreadableList"));
    auto *line = theme::label(QStringLiteral("No se pudo leer la lista de clientes"),
                              theme::font(theme::TextSize::Body), theme::danger, this);
    line->setObjectName(QStringLiteral("unreadableListLine"));
    _retry->setObjectName(QStringLiteral("retryListButton"));
    _retry->setAccessibleName(_retry->text());
    _retry->setCursor(Qt::PointingHandCursor);
    _retry->setFocusPolicy(Qt::TabFocus); // a click leaves no focus for a stray Space
    _retry->setFont(theme::font(theme::TextSize::Small, QFont::Medium));
    _retry->setStyleSheet(sheets::filledButton({.fill = theme::accent,
                                                .text = theme::textOnAccent,
                                                .cornerRadius = 6,
                                                .verticalPadding = 4,
                                                .sidePadding = 12,
                                                .pressedFill = theme::accentPressed,
                                                .disabledFill = theme::dim}));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(line);
    row->addWidget(_retry);
    connect(_retry, &QPushButton::clicked, this, &UnreadableListNotice::retryRequested);
}

void UnreadableListNotice::setReading(bool reading) {
    _retry->setEnabled(!reading);
}

} // namespace zemtal
