#pragma once

// Searching customers by id or name while the user types, by words in any order. The folded
// keys are computed once per loaded list and kept end to end in one text, so a keystroke is
// one pass of substring tests over memory read in order. Each key also keeps which characters
// it holds, so most keys that can't match are passed over without reading them.

#include "core/customers/user.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace zemtal {

class CustomerSearchIndex {
public:
    CustomerSearchIndex() = default;
    // Some milliseconds per ten thousand customers: hundreds of thousands are indexed off the
    // window's thread.
    explicit CustomerSearchIndex(const QList<User> &users);

    // The positions, in list order, of the customers that match: every word of the query (the
    // pieces between spaces) is held by the lower-cased id, or by the lower-cased name without
    // diacritics (the word without them too). So "garcia lucia" finds "Lucía García", and
    // whatever holds the whole query still matches. A query without words matches everyone.
    QList<qsizetype> filter(const QString &query) const;
    // The same, tested only at the given positions: a query that extends an earlier one
    // matches a subset of that one's result.
    QList<qsizetype> filter(const QString &query, const QList<qsizetype> &within) const;

    qsizetype size() const { return _ids.starts.size() - 1; }

private:
    // One kind of key of every customer, end to end.
    struct Keys {
        QString text;
        QList<qsizetype> starts{0}; // where each key begins, and one past the last
        QList<quint64> characters;  // of each key, as characterSet gives them
        void append(const QString &key, bool withoutDiacritics);
        QStringView at(qsizetype position) const;
        bool holds(qsizetype position, QStringView needle, quint64 needleCharacters) const;
    };
    // One word of the query, as each kind of key is searched for it.
    struct Needle {
        QString id;
        QString name;
        quint64 idCharacters;
        quint64 nameCharacters;
    };
    static QList<Needle> needles(const QString &query);
    bool matches(qsizetype position, const QList<Needle> &needles) const;

    Keys _ids;
    Keys _names;
};

// Whether every match of `query` is also a match of `earlier`, so filtering may start from
// the earlier result: the query holds the earlier one, so each earlier word lies within a word
// of the query.
bool narrowsSearch(const QString &earlier, const QString &query);

} // namespace zemtal
