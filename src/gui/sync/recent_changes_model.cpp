#include "gui/sync/recent_changes_model.h"

#include "core/devices/known_reachability.h"
#include "core/journal/change_history.h"
#include "core/journal/owed_changes.h"
#include "core/journal/sync_run.h"
#include "core/support/string_utils.h"
#include "core/validator/validator_life.h"
#include "gui/sync/reach_wording.h"

#include <QStringList>

#include <algorithm>

namespace zemtal {

namespace {

QString searchable(const QString &text) {
    return removeDiacritics(text.toLower());
}

} // namespace

RecentChangesModel::RecentChangesModel(QObject *parent)
    : QAbstractListModel(parent) {
    _soon.setSingleShot(true);
    _soon.setInterval(0);
    connect(&_soon, &QTimer::timeout, this, &RecentChangesModel::rebuild);
    const auto soon = [this] { _soon.start(); };
    connect(&ChangeHistory::instance(), &ChangeHistory::changed, this, soon);
    connect(&OwedChanges::instance(), &OwedChanges::changed, this, soon);
    connect(&ValidatorLife::instance(), &ValidatorLife::stateChanged, this, soon);
    connect(&ReachabilityRecord::instance(), &ReachabilityRecord::changed, this, soon);
    connect(&SyncRun::instance(), &SyncRun::runningChanged, this, soon);
    connect(&SyncRun::instance(), &SyncRun::refusalsChanged, this, soon);
    rebuild();
}

void RecentChangesModel::setSearch(const QString &text) {
    _search = searchable(text);
    beginResetModel();
    filter();
    endResetModel();
}

int RecentChangesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(_shown.size());
}

QVariant RecentChangesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const RecentChangeRow &shown = row(index.row());
    QStringList words{describeWhen(shown.change.at), describeAction(shown.change.action),
                      QLatin1Char('#') + shown.change.userId, shown.change.userName};
    if (shown.change.notMade)
        words.append(describeNotMade(shown.change));
    for (const ChangeReach &terminal : shown.terminals)
        words.append(describeDelivery(terminal));
    return words.join(QStringLiteral(" · "));
}

void RecentChangesModel::rebuild() {
    const std::deque<HistoryEntry> &entries = ChangeHistory::instance().entries().entries();
    const OwedView &owed = OwedChanges::instance().view();
    QHash<std::int64_t, TerminalWait> waits;
    for (const Device &terminal : owed.terminals)
        waits.insert(terminal.id, terminalWait(terminal));
    const QList<QList<ChangeReach>> deliveries = deliveriesOf(entries, owed, waits);
    QList<RecentChangeRow> rows;
    rows.reserve(qsizetype(entries.size()));
    for (qsizetype index = qsizetype(entries.size()) - 1; index >= 0; --index) {
        const HistoryEntry &entry = entries.at(index);
        rows.append({entry, deliveries.at(index),
                     entry.userId.toLower() + QLatin1Char('\n') + searchable(entry.userName)});
    }
    const bool sameChanges =
        std::equal(rows.cbegin(), rows.cend(), _all.cbegin(), _all.cend(),
                   [](const RecentChangeRow &now, const RecentChangeRow &before) {
                       return now.change.id == before.change.id;
                   });
    if (sameChanges) {
        // Only where they stand changed: the list keeps its place.
        emit layoutAboutToBeChanged();
        _all = std::move(rows);
        emit layoutChanged();
        return;
    }
    beginResetModel();
    _all = std::move(rows);
    filter();
    endResetModel();
}

void RecentChangesModel::filter() {
    _shown.clear();
    for (int index = 0; index < int(_all.size()); ++index) {
        if (_all.at(index).searchKey.contains(_search))
            _shown.append(index);
    }
}

} // namespace zemtal
