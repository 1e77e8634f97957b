#pragma once

#include "core/journal/change_delivery.h"
#include "core/journal/change_history_entries.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QTimer>

namespace zemtal {

// One row of "Cambios recientes": a change and where it stands on each terminal.
struct RecentChangeRow {
    HistoryEntry change;
    QList<ChangeReach> terminals;
    QString searchKey; // the id and the name, lower-cased and without accents

    // A change not made that the staff have not seen yet.
    bool alarming() const { return change.notMade && !change.seen; }
};

// The changes of the history, newest first, those matching the search text alone. Follows
// the history, what the terminals are owed, the validator, the terminals' reachability and
// the runs.
class RecentChangesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RecentChangesModel(QObject *parent = nullptr);

    // Matches ids and names that hold the text, in any case, with or without accents.
    void setSearch(const QString &text);
    int changeCount() const { return int(_all.size()); }
    const RecentChangeRow &row(int row) const { return _all.at(_shown.at(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    // The row's words, for a screen reader and the tests.
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void rebuild();
    void filter();

    QList<RecentChangeRow> _all;
    QList<int> _shown;
    QString _search;
    QTimer _soon; // a burst of news rebuilds once
};

} // namespace zemtal
