#include "gui/sync/sync_devices_screen.h"

#include "core/customers/unsettled_changes.h"
#include "core/journal/journal_events.h"
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "core/journal/terminal_refill.h"
#include "core/support/while_alive.h"
#include "core/validator/validator_life.h"
#include "gui/common/hikvisions_status.h"
#include "gui/kit/spinner.h"
#include "gui/kit/toast.h"
#include "gui/sync/absent_terminals.h"
#include "gui/sync/drop_refusal_dialog.h"
#include "gui/sync/recent_changes.h"
#include "gui/sync/refill_dialog.h"
#include "gui/sync/refill_status.h"
#include "gui/sync/refill_wording.h"
#include "gui/sync/sync_wording.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zemtal {

namespace {

constexpr int pageMargin = 32;
constexpr int columnWidth = 800;
constexpr int gap = 20;

// A centred, wrapping line of the page's column, found by its object name.
QLabel *textLabel(const QString &objectName, const QFont &font, const QColor &colour,
                  QWidget *parent) {
    auto *label = theme::label(QString(), font, colour, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

SyncDevicesScreen::SyncDevicesScreen(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("syncDevicesScreen"));
    theme::fillBackground(this, theme::page);

    QVBoxLayout *rows = buildColumn();
    buildRunRows(rows);
    buildTerminalRows(rows);
    followSources();
    followRun();
    _state.syncing = SyncRun::instance().running();
    showRefusals();
    render();
    // The first read waits until the page is on screen with its spinner.
    QTimer::singleShot(0, this, [this] { loadSyncRegisters(); });
}

QVBoxLayout *SyncDevicesScreen::buildColumn() {
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    theme::fillBackground(content, theme::page);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    auto *column = new QWidget(content);
    column->setMaximumWidth(columnWidth);
    centring->addWidget(column);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(gap);
    rows->setAlignment(Qt::AlignTop);
    return rows;
}

void SyncDevicesScreen::buildRunRows(QVBoxLayout *rows) {
    QWidget *column = rows->parentWidget();
    auto *title =
        textLabel(QStringLiteral("syncTitle"),
                  theme::font(theme::TextSize::PageTitle, QFont::Light), theme::text, column);
    title->setText(QStringLiteral("Sincronización de dispositivos"));
    rows->addWidget(title);

    _status = new QWidget(column);
    auto *statusRow = new QHBoxLayout(_status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(12);
    statusRow->addStretch();
    statusRow->addWidget(new Spinner(22, 3, theme::accent, _status));
    _statusText = textLabel(QStringLiteral("syncStatus"), theme::font(theme::TextSize::Message),
                            theme::text, _status);
    _statusText->setWordWrap(false);
    statusRow->addWidget(_statusText);
    statusRow->addStretch();
    rows->addWidget(_status);

    _progress = textLabel(QStringLiteral("syncProgress"), theme::font(theme::TextSize::Large),
                          theme::accent, column);
    rows->addWidget(_progress);

    _nothingPending = textLabel(QStringLiteral("syncNothingPending"),
                                theme::font(theme::TextSize::Message), theme::text, column);
    _nothingPending->setText(QStringLiteral("No hay sincronizaciones pendientes"));
    rows->addWidget(_nothingPending);

    _syncButton = new QPushButton(QStringLiteral("Sincronizar datos pendientes"), column);
    _syncButton->setObjectName(QStringLiteral("syncButton"));
    _syncButton->setAccessibleName(_syncButton->text());
    _syncButton->setCursor(Qt::PointingHandCursor);
    _syncButton->setFont(theme::font(theme::TextSize::Large));
    _syncButton->setStyleSheet(sheets::filledButton({.fill = theme::accent,
                                                     .text = theme::textOnAccent,
                                                     .cornerRadius = 6,
                                                     .verticalPadding = 20,
                                                     .sidePadding = 20}));
    connect(_syncButton, &QPushButton::clicked, this, &SyncDevicesScreen::syncAllDevices);
    rows->addWidget(_syncButton, 0, Qt::AlignHCenter);

    _waitsForValidator = textLabel(QStringLiteral("syncWaitsForValidator"),
                                   theme::font(theme::TextSize::Message), theme::accent, column);
    _waitsForValidator->setText(
        QStringLiteral("El validador está detenido: los cambios pendientes se enviarán a los "
                       "dispositivos en cuanto se inicie. Puede iniciarlo en el Panel de "
                       "control."));
    rows->addWidget(_waitsForValidator);

    _failure = textLabel(QStringLiteral("syncFailure"), theme::font(theme::TextSize::Large),
                         theme::danger, column);
    rows->addWidget(_failure);
}

void SyncDevicesScreen::buildTerminalRows(QVBoxLayout *rows) {
    QWidget *column = rows->parentWidget();
    _refusals = new QWidget(column);
    auto *refusalRows = new QVBoxLayout(_refusals);
    refusalRows->setContentsMargins(0, 0, 0, 0);
    refusalRows->setSpacing(gap);
    rows->addWidget(_refusals);

    _refillStatus = new RefillStatus(column);
    rows->addWidget(_refillStatus);

    _absent = new AbsentTerminals(column);
    rows->addWidget(_absent);
    connect(_absent, &AbsentTerminals::forgotten, this, [this] { loadSyncRegisters(); });

    _panel = new HikvisionsStatus(HikvisionsStatus::Place::SyncPage, column);
    rows->addWidget(_panel);
    rows->addWidget(new RecentChanges(column));
    connect(_panel, &HikvisionsStatus::refillRequested, this,
            [this](const Device &terminal) { askRefill(terminal); });
    // Changes left to the journal during a refill show in the counts.
    connect(&TerminalRefill::instance(), &TerminalRefill::runningChanged, this,
            [this](bool running) {
                if (!running)
                    loadSyncRegisters();
            });
}

void SyncDevicesScreen::followSources() {
    // The journal as it changes, whoever changed it; a run's own receipts show at its end.
    connect(&JournalEvents::instance(), &JournalEvents::journalStored, this, [this] {
        if (!_state.syncing)
            loadSyncRegisters();
    });
    connect(&UnsettledChanges::instance(), &UnsettledChanges::countChanged, this,
            &SyncDevicesScreen::render);
    connect(&ValidatorLife::instance(), &ValidatorLife::stateChanged, this,
            &SyncDevicesScreen::render);
}

void SyncDevicesScreen::followRun() {
    auto &run = SyncRun::instance();
    connect(&run, &SyncRun::runningChanged, this, &SyncDevicesScreen::onRunningChanged);
    // A run moves on at every request: a line redrawn (and the column laid out again) at each
    // would cost the run more than its requests. A tenth of a second is soon enough to read.
    _progressRedraw.setSingleShot(true);
    _progressRedraw.setInterval(100);
    connect(&_progressRedraw, &QTimer::timeout, this, &SyncDevicesScreen::showProgress);
    connect(&run, &SyncRun::progressChanged, this, [this] {
        if (!_progressRedraw.isActive())
            _progressRedraw.start();
    });
    connect(&run, &SyncRun::refusalsChanged, this, &SyncDevicesScreen::showRefusals);
}

QCoro::Task<> SyncDevicesScreen::loadSyncRegisters() {
    const int load = ++_loadsStarted;
    _state.loading = true;
    render();
    std::optional<QList<SyncRegister>> registers = co_await whileAlive(this, getSyncRegisters());
    if (!registers || load != _loadsStarted)
        co_return;
    _state.syncRegisters = std::move(*registers);
    _state.loading = _state.syncing;
    _absent->setRegisters(_state.syncRegisters);
    // The configuration may have changed since the page opened.
    _panel->reload();
    render();
}

void SyncDevicesScreen::syncAllDevices() {
    SyncRun::instance().start();
}

void SyncDevicesScreen::onRunningChanged(bool running) {
    _state.syncing = running;
    _state.loading = running;
    render();
    if (!running)
        loadSyncRegisters();
}

void SyncDevicesScreen::render() {
    const bool loaded = !_state.loading;
    // A change awaiting the validator's confirmation waits too: a run settles it first.
    const bool pending =
        !_state.syncRegisters.isEmpty() || UnsettledChanges::instance().count() > 0;
    _status->setVisible(_state.loading);
    _statusText->setText(_state.syncing ? QStringLiteral("Sincronizando dispositivos")
                                        : QStringLiteral("Cargando registros"));
    _nothingPending->setVisible(loaded && !pending);
    _syncButton->setVisible(loaded && pending);
    _waitsForValidator->setVisible(loaded && pending &&
                                   ValidatorLife::instance().state() != ValidatorState::Running);
    const QString failure = describeSyncRunUndone(SyncRun::instance().lastReport());
    _failure->setText(failure);
    _failure->setVisible(!_state.syncing && !failure.isEmpty());
    // Runs start by themselves at every change: the staff may drop a refusal meanwhile.
    _refusals->setVisible(!SyncRun::instance().refusals().isEmpty());
    showProgress();
}

void SyncDevicesScreen::showRefusals() {
    // Rows go later: the button being clicked may be one of them.
    for (auto *row : _refusals->findChildren<QWidget *>(QStringLiteral("syncRefusal"),
                                                        Qt::FindDirectChildrenOnly)) {
        row->hide();
        row->deleteLater();
    }
    for (const SyncRefusal &refusal : SyncRun::instance().refusals()) {
        auto *row = new QWidget(_refusals);
        row->setObjectName(QStringLiteral("syncRefusal"));
        auto *layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto *text = textLabel(QStringLiteral("refusalText"), theme::font(theme::TextSize::Large),
                               theme::danger, row);
        text->setText(describeRefusal(refusal));
        layout->addWidget(text);
        auto *drop = new QPushButton(QStringLiteral("Descartar para este dispositivo"), row);
        drop->setObjectName(QStringLiteral("dropRefusalButton"));
        drop->setAccessibleName(drop->text());
        drop->setCursor(Qt::PointingHandCursor);
        drop->setFont(theme::font(theme::TextSize::Body, QFont::Medium));
        drop->setStyleSheet(sheets::filledButton({.fill = theme::danger,
                                                  .text = theme::text,
                                                  .cornerRadius = 6,
                                                  .verticalPadding = 8,
                                                  .sidePadding = 16}));
        connect(drop, &QPushButton::clicked, this, [this, refusal] { confirmDrop(refusal); });
        layout->addWidget(drop, 0, Qt::AlignHCenter);
        _refusals->layout()->addWidget(row);
    }
    render();
}

void SyncDevicesScreen::confirmDrop(const SyncRefusal &refusal) {
    auto *dialog = new DropRefusalDialog(refusal, this);
    connect(dialog, &QDialog::accepted, this, [this, refusal] { dropRefusal(refusal); });
    dialog->open();
}

QCoro::Task<> SyncDevicesScreen::dropRefusal(SyncRefusal refusal) {
    const std::optional<bool> dropped =
        co_await whileAlive(this, SyncRun::instance().dropRefusal(std::move(refusal)));
    if (!dropped)
        co_return;
    if (!*dropped)
        showErrorToast(this, QStringLiteral("No se pudo descartar el cambio"));
    loadSyncRegisters();
}

QCoro::Task<> SyncDevicesScreen::askRefill(Device terminal) {
    auto &refill = TerminalRefill::instance();
    if (refill.running())
        co_return; // the page shows it, with its cancel
    _refillStatus->showPreparing(terminal);
    const std::optional<RefillPlan> planned = co_await whileAlive(this, refill.plan(terminal));
    if (!planned)
        co_return;
    const RefillPlan &plan = *planned;
    if (plan.problem != RefillProblem::None) {
        _refillStatus->showLine(refillProblemLine(plan.problem, terminal), true);
        co_return;
    }
    _refillStatus->showCurrent();
    auto *dialog = new RefillDialog(plan, this);
    connect(dialog, &QDialog::accepted, this,
            [terminal = plan.terminal] { TerminalRefill::instance().start(terminal); });
    dialog->open();
}

void SyncDevicesScreen::showProgress() {
    const SyncProgress &progress = SyncRun::instance().progress();
    const bool shown = _state.syncing && progress.registerCount > 0;
    _progress->setVisible(shown);
    if (!shown)
        return;
    QString text = QStringLiteral("Registro %1 de %2")
                       .arg(progress.registerNumber)
                       .arg(progress.registerCount);
    if (progress.terminal)
        text += QStringLiteral("\nDispositivo: ") + describeTerminal(*progress.terminal);
    _progress->setText(text);
}

} // namespace zemtal
