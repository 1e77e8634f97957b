#include "gui/sync/absent_terminals.h"

#include "core/journal/pending_sync_count.h"
#include "core/journal/sync_service.h"
#include "core/support/while_alive.h"
#include "gui/kit/toast.h"
#include "gui/sync/forget_terminal_dialog.h"
#include "gui/sync/sync_wording.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemtal {

namespace {

QLabel *line(const QString &objectName, const QColor &colour, QWidget *parent) {
    auto *label = theme::label(QString(), theme::font(theme::TextSize::Large), colour, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// "El dispositivo Salida (127.0.0.12) no está en la configuración desde el 04/01/2027 a las
// 10:42; le faltan 3 cambios, que recibirá cuando vuelva."
QString absentLine(const KnownTerminal &absent, qsizetype pendingCount) {
    const QDateTime since = absent.lastListed.toLocalTime();
    QString text =
        QStringLiteral("El dispositivo %1 no está en la configuración desde el %2 a "
                       "las %3")
            .arg(describeTerminal(absent.terminal), since.toString(QStringLiteral("dd/MM/yyyy")),
                 since.toString(QStringLiteral("HH:mm")));
    if (pendingCount == 0)
        return text + QStringLiteral("; no le falta ningún cambio.");
    if (pendingCount == 1)
        return text + QStringLiteral("; le falta 1 cambio, que recibirá cuando vuelva.");
    return text +
           QStringLiteral("; le faltan %1 cambios, que recibirá cuando vuelva.").arg(pendingCount);
}

} // namespace

AbsentTerminals::AbsentTerminals(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("absentTerminals"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    _damaged = line(QStringLiteral("knownTerminalsDamaged"), theme::danger, this);
    column->addWidget(_damaged);
    _rows = new QWidget(this);
    auto *rows = new QVBoxLayout(_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(20);
    column->addWidget(_rows);
    connect(&KnownTerminalsNotice::instance(), &KnownTerminalsNotice::damagedFileFound, this,
            &AbsentTerminals::showDamaged);
    showDamaged();
    showRows();
}

void AbsentTerminals::setRegisters(QList<SyncRegister> registers) {
    _registers = std::move(registers);
    reload();
}

QCoro::Task<> AbsentTerminals::reload() {
    const int read = ++_readsStarted;
    std::optional<QList<KnownTerminal>> absent =
        co_await whileAlive(this, getAbsentKnownTerminals());
    if (!absent || read != _readsStarted)
        co_return;
    _absent = std::move(*absent);
    showRows();
}

void AbsentTerminals::showDamaged() {
    const KnownTerminalsNotice &notice = KnownTerminalsNotice::instance();
    const QString &keptAs = notice.keptDamagedAs();
    _damaged->setText(
        QStringLiteral("El archivo de dispositivos conocidos estaba dañado y se guardó aparte "
                       "como %1 (dispositivos recuperados de él: %2). Uno que no se recuperó y "
                       "falte ahora en la configuración no recibirá, cuando vuelva, los cambios "
                       "hechos mientras tanto.")
            .arg(QDir::toNativeSeparators(keptAs))
            .arg(notice.recovered()));
    _damaged->setVisible(!keptAs.isEmpty());
}

void AbsentTerminals::showRows() {
    // Rows go later: the button being clicked may be one of them.
    for (auto *row : _rows->findChildren<QWidget *>(QStringLiteral("absentTerminal"),
                                                    Qt::FindDirectChildrenOnly)) {
        row->hide();
        row->deleteLater();
    }
    for (const KnownTerminal &absent : std::as_const(_absent)) {
        const qsizetype pending = countPendingSyncRegisters(_registers, absent.terminal.id);
        auto *row = new QWidget(_rows);
        row->setObjectName(QStringLiteral("absentTerminal"));
        auto *layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto *text = line(QStringLiteral("absentTerminalText"), theme::accent, row);
        text->setText(absentLine(absent, pending));
        layout->addWidget(text);
        auto *forget = new QPushButton(QStringLiteral("Olvidar dispositivo"), row);
        forget->setObjectName(QStringLiteral("forgetTerminalButton:") + absent.terminal.ip);
        forget->setAccessibleName(forget->text() + QStringLiteral(" ") + absent.terminal.name);
        forget->setCursor(Qt::PointingHandCursor);
        forget->setFont(theme::font(theme::TextSize::Body, QFont::Medium));
        forget->setStyleSheet(sheets::filledButton({.fill = theme::danger,
                                                    .text = theme::text,
                                                    .cornerRadius = 6,
                                                    .verticalPadding = 8,
                                                    .sidePadding = 16}));
        connect(forget, &QPushButton::clicked, this,
                [this, terminal = absent.terminal, pending] { confirmForget(terminal, pending); });
        layout->addWidget(forget, 0, Qt::AlignHCenter);
        _rows->layout()->addWidget(row);
    }
    _rows->setVisible(!_absent.isEmpty());
}

void AbsentTerminals::confirmForget(const Device &terminal, qsizetype pendingCount) {
    auto *dialog = new ForgetTerminalDialog(terminal, pendingCount, this);
    connect(dialog, &QDialog::accepted, this, [this, terminal] { forget(terminal); });
    dialog->open();
}

QCoro::Task<> AbsentTerminals::forget(Device terminal) {
    const std::optional<ForgetResult> result = co_await whileAlive(this, forgetTerminal(terminal));
    if (!result)
        co_return;
    switch (*result) {
    case ForgetResult::Forgotten:
        showToast(this,
                  QStringLiteral("Se olvidó el dispositivo %1").arg(describeTerminal(terminal)));
        break;
    case ForgetResult::StillListed:
        showErrorToast(this, QStringLiteral("El dispositivo %1 está otra vez en la configuración; "
                                            "no se olvidó")
                                 .arg(describeTerminal(terminal)));
        break;
    case ForgetResult::Failed:
        showErrorToast(
            this,
            QStringLiteral("No se pudo olvidar el dispositivo %1").arg(describeTerminal(terminal)));
        break;
    }
    emit forgotten();
}

} // namespace zemtal
