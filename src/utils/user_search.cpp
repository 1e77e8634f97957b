#include "utils/user_search.h"

#include "utils/string_utils.h"

namespace zemtal {

UserSearchIndex::UserSearchIndex(const QList<User> &users) {
    _idKeys.reserve(users.size());
    _nameKeys.reserve(users.size());
    for (const User &user : users) {
        _idKeys.append(user.id.toLower());
        _nameKeys.append(removeDiacritics(user.name.toLower()));
    }
}

UserSearchIndex::Needles UserSearchIndex::needles(const QString &query) {
    const QString lowered = query.toLower();
    return {lowered, removeDiacritics(lowered)};
}

bool UserSearchIndex::matches(qsizetype position, const Needles &needles) const {
    return _idKeys.at(position).contains(needles.id) ||
           _nameKeys.at(position).contains(needles.name);
}

QList<qsizetype> UserSearchIndex::filter(const QString &query) const {
    QList<qsizetype> result;
    const Needles wanted = needles(query);
    for (qsizetype position = 0; position < size(); ++position) {
        if (matches(position, wanted))
            result.append(position);
    }
    return result;
}

QList<qsizetype> UserSearchIndex::filter(const QString &query,
                                         const QList<qsizetype> &within) const {
    QList<qsizetype> result;
    const Needles wanted = needles(query);
    for (const qsizetype position : within) {
        if (matches(position, wanted))
            result.append(position);
    }
    return result;
}

bool narrowsSearch(const QString &earlier, const QString &query) {
    // Lower-casing and removing diacritics map character by character, so a query that holds
    // the earlier one keeps holding it after both.
    return query.toLower().contains(earlier.toLower());
}

} // namespace zemtal
