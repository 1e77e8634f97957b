#include "gui/kit/confirmation_dialog.h"

#include "gui/theme/customer_icons.h"
#include "gui/theme/icons.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemtal {

namespace {

constexpr int panelWidth = 440;

QPushButton *button(const QString &text, const QString &objectName, const QString &style,
                    QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(theme::font(theme::TextSize::Body, QFont::Medium));
    button->setStyleSheet(style);
    return button;
}

QWidget *makePanel(const ConfirmationText &text) {
    auto *panel = new QWidget;
    panel->setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(16);

    auto *title = new QHBoxLayout;
    title->setSpacing(10);
    auto *warning = new QLabel(panel);
    warning->setPixmap(
        icons::tinted(icons::warning, {26, 26}, theme::danger, panel->devicePixelRatioF()));
    title->addWidget(warning);
    title->addWidget(theme::label(text.title, theme::font(theme::TextSize::Heading, QFont::Bold),
                                  theme::text, panel));
    title->addStretch();
    column->addLayout(title);

    auto *question =
        theme::label(text.question, theme::font(theme::TextSize::Body), theme::text, panel);
    question->setObjectName(text.questionObjectName);
    question->setWordWrap(true);
    column->addWidget(question);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button(QStringLiteral("Cancelar"), QStringLiteral("cancelButton"),
                              sheets::flatButton({.text = theme::text,
                                                  .verticalPadding = 8,
                                                  .sidePadding = 14,
                                                  .hoverFill = theme::flatHover}),
                              panel));
    buttons->addWidget(button(text.confirm, text.confirmObjectName,
                              sheets::filledButton({.fill = theme::danger,
                                                    .text = theme::text,
                                                    .cornerRadius = 6,
                                                    .verticalPadding = 8,
                                                    .sidePadding = 16}),
                              panel));
    column->addLayout(buttons);
    panel->setObjectName(text.panelObjectName);
    return panel;
}

} // namespace

ConfirmationDialog::ConfirmationDialog(const ConfirmationText &text, QWidget *over)
    : BarrierDialog(over, makePanel(text), OutsideClick::Closes) {
    setAccessibleName(text.title);
    connect(panel()->findChild<QPushButton *>(QStringLiteral("cancelButton")),
            &QPushButton::clicked, this, &QDialog::reject);
    connect(panel()->findChild<QPushButton *>(text.confirmObjectName), &QPushButton::clicked, this,
            &QDialog::accept);
}

} // namespace zemtal
