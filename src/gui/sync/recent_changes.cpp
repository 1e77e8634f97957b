#include "gui/sync/recent_changes.h"

#include "core/journal/change_history.h"
#include "gui/sync/recent_change_delegate.h"
#include "gui/sync/recent_changes_model.h"
#include "gui/theme/customer_icons.h"
#include "gui/theme/icons.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zemtal {

namespace {

constexpr int searchWidth = 300;
constexpr int listHeight = 420;

} // namespace

RecentChanges::RecentChanges(QWidget *parent)
    : QWidget(parent)
    , _model(new RecentChangesModel(this)) {
    setObjectName(QStringLiteral("recentChanges"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);

    rows->addLayout(buildTop());

    _damage = theme::label(QString(), theme::font(theme::TextSize::Body), theme::danger, this);
    _damage->setObjectName(QStringLiteral("recentChangesDamage"));
    _damage->setWordWrap(true);
    rows->addWidget(_damage);

    _empty = theme::label(QString(), theme::font(theme::TextSize::Body), theme::muted, this);
    _empty->setObjectName(QStringLiteral("recentChangesEmpty"));
    rows->addWidget(_empty);

    RecentChangeDelegate *delegate = buildList();
    rows->addWidget(_list);

    connect(_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { _model->setSearch(text); });
    const auto markSeen = [this](const QModelIndex &index) {
        if (index.isValid() && _model->row(index.row()).alarming())
            ChangeHistory::instance().markSeen(_model->row(index.row()).change.id);
    };
    connect(delegate, &RecentChangeDelegate::seen, this, markSeen);
    // Enter on the row, for those who use the keyboard.
    connect(_list, &QListView::activated, this, markSeen);
    connect(_model, &QAbstractItemModel::modelReset, this, &RecentChanges::showCounts);
    connect(&ChangeHistory::instance(), &ChangeHistory::changed, this, &RecentChanges::showDamage);
    showCounts();
    showDamage();
}

QHBoxLayout *RecentChanges::buildTop() {
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *title =
        theme::label(QStringLiteral("Cambios recientes"),
                     theme::font(theme::TextSize::Heading, QFont::Medium), theme::text, this);
    title->setObjectName(QStringLiteral("recentChangesTitle"));
    top->addWidget(title);
    top->addStretch();
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("recentChangesSearch"));
    _search->setAccessibleName(QStringLiteral("Buscar cambio por ID o nombre"));
    _search->setPlaceholderText(QStringLiteral("Buscar por ID o nombre"));
    _search->setFixedWidth(searchWidth);
    _search->setFont(theme::font(theme::TextSize::Body));
    _search->addAction(
        QIcon(icons::tinted(icons::search, {18, 18}, theme::muted, devicePixelRatioF())),
        QLineEdit::LeadingPosition);
    _search->setStyleSheet(sheets::textField(theme::pageField));
    top->addWidget(_search);
    return top;
}

RecentChangeDelegate *RecentChanges::buildList() {
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("recentChangesList"));
    _list->setAccessibleName(QStringLiteral("Cambios recientes"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->verticalScrollBar()->setSingleStep(20);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setFixedHeight(listHeight);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(sheets::transparentBackground(QStringLiteral("QListView")) +
                         sheets::scrollBar({.track = Qt::transparent,
                                            .handle = theme::gridScrollHandle,
                                            .minimumHandleLength = 30}));
    auto *delegate = new RecentChangeDelegate(_list);
    _list->setItemDelegate(delegate);
    _list->setModel(_model);
    return delegate;
}

void RecentChanges::showCounts() {
    const bool none = _model->rowCount() == 0;
    if (_model->changeCount() == 0)
        _empty->setText(QStringLiteral("Todavía no se hizo ningún cambio en este panel."));
    else
        _empty->setText(QStringLiteral("Ningún cambio coincide con la búsqueda."));
    _empty->setVisible(none);
    _list->setVisible(!none);
}

void RecentChanges::showDamage() {
    const ChangeHistory &history = ChangeHistory::instance();
    QStringList lines;
    if (!history.keptAside().isEmpty())
        lines.append(QStringLiteral("El historial de cambios estaba dañado: se guardó aparte como "
                                    "%1 y se empezó uno nuevo.")
                         .arg(QDir::toNativeSeparators(history.keptAside())));
    if (history.unreadable())
        lines.append(QStringLiteral("No se pudo leer el historial de cambios anterior; los "
                                    "cambios nuevos se siguen anotando."));
    if (history.damagedLines() > 0)
        lines.append(history.damagedLines() == 1
                         ? QStringLiteral("Se omitió una línea dañada del historial de cambios.")
                         : QStringLiteral("Se omitieron %1 líneas dañadas del historial de "
                                          "cambios.")
                               .arg(history.damagedLines()));
    _damage->setText(lines.join(QLatin1Char('\n')));
    _damage->setVisible(!lines.isEmpty());
}

} // namespace zemtal
