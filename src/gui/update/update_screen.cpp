#include "gui/update/update_screen.h"

#include "core/update/validator_update.h"
#include "core/validator/validator_life.h"
#include "gui/kit/progress_ring.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"
#include "gui/update/update_wording.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemtal {

UpdateScreen::UpdateScreen(QWidget *parent)
    : UpdateScreen(UpdateSource::fromBuildSettings(), parent) {}

UpdateScreen::UpdateScreen(UpdateSource source, QWidget *parent)
    : QWidget(parent)
    , _source(std::move(source))
    , _ring(new ProgressRing(150, 10, this))
    , _label(new QLabel(QStringLiteral("Descargando actualización"), this))
    , _button(new QPushButton(QStringLiteral("Actualizar validador"), this))
    , _failure(theme::label(QString(), theme::font(theme::TextSize::Large), theme::danger, this)) {
    setObjectName(QStringLiteral("updateScreen"));
    theme::fillBackground(this, theme::page);

    _label->setObjectName(QStringLiteral("downloadingLabel"));
    _label->setFont(theme::font(theme::TextSize::Heading));
    _button->setObjectName(QStringLiteral("updateButton"));
    _button->setAccessibleName(_button->text());
    _button->setFont(theme::font(theme::TextSize::Large));
    _button->setCursor(Qt::PointingHandCursor);
    _button->setStyleSheet(sheets::filledButton({.fill = theme::accent,
                                                 .text = theme::textOnAccent,
                                                 .cornerRadius = 4,
                                                 .verticalPadding = 20,
                                                 .sidePadding = 20,
                                                 .disabledFill = theme::dim}));
    _failure->setObjectName(QStringLiteral("updateFailure"));
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(_ring, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addWidget(_label, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(_button, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    // The page's whole width, so that a wrapped reason gets the height it needs.
    column->addWidget(_failure);
    column->addStretch();

    connect(_button, &QPushButton::clicked, this, [this] { downloadFile(); });
    // An update started from an earlier page may still be running: follow it.
    ValidatorUpdate &update = ValidatorUpdate::instance();
    connect(&update, &ValidatorUpdate::progressChanged, this,
            [this] { _ring->setValue(ValidatorUpdate::instance().progress().share); });
    // A new update hides the last one's failure; one that ends may show its own.
    connect(&update, &ValidatorUpdate::runningChanged, this, &UpdateScreen::showDownloading);
    connect(&update, &ValidatorUpdate::runningChanged, this, &UpdateScreen::showLastFailure);
    connect(&ValidatorLife::instance(), &ValidatorLife::stateChanged, this,
            &UpdateScreen::showLastFailure);
    showDownloading(update.running());
    showLastFailure();
}

QCoro::Task<> UpdateScreen::downloadFile() {
    // The update runs on without the page; nothing here touches the page afterwards.
    return updateValidatorAndTell(this, _source);
}

double UpdateScreen::progress() const {
    return _ring->value();
}

bool UpdateScreen::isDownloading() const {
    return ValidatorUpdate::instance().running();
}

void UpdateScreen::showDownloading(bool downloading) {
    // The ring starts each update from where it stands, and keeps the last one's end.
    if (downloading)
        _ring->setValue(ValidatorUpdate::instance().progress().share);
    // Hidden in the page's colour, not by visibility, so that the layout keeps its place.
    theme::setTextColour(_label, downloading ? theme::text : theme::page);
    _button->setEnabled(!downloading);
}

void UpdateScreen::showLastFailure() {
    const std::optional<UpdateReport> failure = ValidatorUpdate::instance().lastFailure();
    _failure->setVisible(failure.has_value());
    if (!failure)
        return;
    _failure->setText(updateFailureLine(*failure) + QStringLiteral(".\n") +
                      validatorAfterFailureLine(*failure, ValidatorLife::instance().state()));
}

} // namespace zemtal
