#pragma once

// Searching customers by id or name while the user types. The folded keys are computed once
// per loaded list, so a keystroke is one pass of substring tests over them.

#include "types/user.h"

#include <QList>
#include <QString>

namespace zemtal {

class UserSearchIndex {
public:
    UserSearchIndex() = default;
    explicit UserSearchIndex(const QList<User> &users);

    // The positions, in list order, of the customers that match: the lower-cased id holds the
    // lower-cased query, or the lower-cased name without diacritics holds the query without
    // them. An empty query matches everyone; nothing is trimmed.
    QList<qsizetype> filter(const QString &query) const;
    // The same, tested only at the given positions: a query that extends an earlier one
    // matches a subset of that one's result.
    QList<qsizetype> filter(const QString &query, const QList<qsizetype> &within) const;

    qsizetype size() const { return _idKeys.size(); }

private:
    struct Needles {
        QString id;
        QString name;
    };
    static Needles needles(const QString &query);
    bool matches(qsizetype position, const Needles &needles) const;

    QList<QString> _idKeys;
    QList<QString> _nameKeys;
};

// Whether every match of `query` is also a match of `earlier`, so filtering may start from
// the earlier result.
bool narrowsSearch(const QString &earlier, const QString &query);

} // namespace zemtal
