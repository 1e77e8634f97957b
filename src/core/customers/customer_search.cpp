#include "core/customers/customer_search.h"

#include "core/support/string_utils.h"

#include <algorithm>
#include <numeric>

namespace zemtal {

namespace {

// One bit per lower-case letter, digit and the space, and the other characters share the rest:
// a key lacking one of a needle's bits can't hold the needle. Exact for a needle of one letter,
// digit or space.
constexpr int exactCharacters = 26 + 10 + 1;
quint64 characterBit(char16_t character) {
    if (character >= u'a' && character <= u'z')
        return quint64(1) << (character - u'a');
    if (character >= u'0' && character <= u'9')
        return quint64(1) << (26 + character - u'0');
    if (character == u' ')
        return quint64(1) << 36;
    return quint64(1) << (exactCharacters + character % (64 - exactCharacters));
}

quint64 characterSet(QStringView text) {
    quint64 set = 0;
    for (const QChar character : text)
        set |= characterBit(character.unicode());
    return set;
}

bool isExact(QStringView needle) {
    return needle.size() == 1 &&
           characterBit(needle.front().unicode()) < (quint64(1) << exactCharacters);
}

bool isAscii(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

void CustomerSearchIndex::Keys::append(const QString &key, bool withoutDiacritics) {
    const qsizetype start = text.size();
    if (isAscii(key)) {
        // Most keys: lower-cased where they land, without a text of their own on the way.
        text += key;
        QChar *const landed = text.data() + start;
        for (qsizetype i = 0; i < key.size(); ++i) {
            const char16_t character = landed[i].unicode();
            if (character >= u'A' && character <= u'Z')
                landed[i] = QChar(char16_t(character + (u'a' - u'A')));
        }
    } else {
        text += withoutDiacritics ? removeDiacritics(key.toLower()) : key.toLower();
    }
    starts.append(text.size());
    characters.append(characterSet(QStringView(text).sliced(start)));
}

QStringView CustomerSearchIndex::Keys::at(qsizetype position) const {
    const qsizetype start = starts.at(position);
    return QStringView(text).sliced(start, starts.at(position + 1) - start);
}

bool CustomerSearchIndex::Keys::holds(qsizetype position, QStringView needle,
                                      quint64 needleCharacters) const {
    if ((characters.at(position) & needleCharacters) != needleCharacters)
        return false;
    if (isExact(needle))
        return true;
    // A plain search: keys are a few dozen characters, shorter than any set-up would pay for.
    const QStringView key = at(position);
    const auto found = std::search(key.begin(), key.end(), needle.begin(), needle.end());
    return found != key.end();
}

CustomerSearchIndex::CustomerSearchIndex(const QList<User> &users) {
    qsizetype idLength = 0;
    qsizetype nameLength = 0;
    for (const User &user : users) {
        idLength += user.id.size();
        nameLength += user.name.size();
    }
    for (Keys *keys : {&_ids, &_names}) {
        keys->starts.reserve(users.size() + 1);
        keys->characters.reserve(users.size());
    }
    _ids.text.reserve(idLength);
    _names.text.reserve(nameLength);
    for (const User &user : users) {
        _ids.append(user.id, false);
        _names.append(user.name, true);
    }
}

bool CustomerSearchIndex::matches(qsizetype position, const QList<Needle> &needles) const {
    return std::all_of(needles.cbegin(), needles.cend(), [&](const Needle &needle) {
        return _ids.holds(position, needle.id, needle.idCharacters) ||
               _names.holds(position, needle.name, needle.nameCharacters);
    });
}

QList<CustomerSearchIndex::Needle> CustomerSearchIndex::needles(const QString &query) {
    QList<Needle> words;
    for (const QString &word : query.toLower().split(u' ', Qt::SkipEmptyParts)) {
        QString folded = removeDiacritics(word);
        const quint64 idCharacters = characterSet(word);
        const quint64 nameCharacters = characterSet(folded);
        words.append({word, std::move(folded), idCharacters, nameCharacters});
    }
    // The longest word first: it rules out the most customers before the others are read.
    std::stable_sort(words.begin(), words.end(),
                     [](const Needle &a, const Needle &b) { return a.id.size() > b.id.size(); });
    return words;
}

QList<qsizetype> CustomerSearchIndex::filter(const QString &query) const {
    QList<qsizetype> result;
    const QList<Needle> wanted = needles(query);
    if (wanted.isEmpty()) {
        result.resize(size());
        std::iota(result.begin(), result.end(), qsizetype(0));
        return result;
    }
    for (qsizetype position = 0; position < size(); ++position) {
        if (matches(position, wanted))
            result.append(position);
    }
    return result;
}

QList<qsizetype> CustomerSearchIndex::filter(const QString &query,
                                             const QList<qsizetype> &within) const {
    const QList<Needle> wanted = needles(query);
    if (wanted.isEmpty())
        return within;
    QList<qsizetype> result;
    result.reserve(within.size());
    for (const qsizetype position : within) {
        if (matches(position, wanted))
            result.append(position);
    }
    return result;
}

bool narrowsSearch(const QString &earlier, const QString &query) {
    // Lower-casing and removing diacritics map character by character, so a query that holds
    // the earlier one keeps holding it after both, and so does each of its words.
    return query.toLower().contains(earlier.toLower());
}

} // namespace zemtal
