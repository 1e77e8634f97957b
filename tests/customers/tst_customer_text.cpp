// Showing and searching customers: name formatting, accent folding and the search filter.
#include "core/customers/customer_search.h"
#include "core/support/string_utils.h"
#include "test_main.h"

#include <QTest>

using namespace zemtal;

class TestCustomerText : public QObject {
    Q_OBJECT
private slots:
    void removeDiacritics_data();
    void removeDiacritics();
    void capitalizeEachWord_data();
    void capitalizeEachWord();
    void filter_data();
    void filter();
    void narrowingGivesTheSameResultAsAFullPass_data();
    void narrowingGivesTheSameResultAsAFullPass();
};

void TestCustomerText::removeDiacritics_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every replaced letter")
        << QStringLiteral("áéíóúüñÁÉÍÓÚÜÑ") << QStringLiteral("aeiouunAEIOUUN");
    QTest::newRow("inside words") << QStringLiteral("José Núñez Güell")
                                  << QStringLiteral("Jose Nunez Guell");
    QTest::newRow("other accents stay") << QStringLiteral("àçâõ") << QStringLiteral("àçâõ");
    QTest::newRow("plain text") << QStringLiteral("ana 123 -'") << QStringLiteral("ana 123 -'");
    QTest::newRow("empty") << QString() << QString();
}

void TestCustomerText::removeDiacritics() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(zemtal::removeDiacritics(text), expected);
}

void TestCustomerText::capitalizeEachWord_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper case") << QStringLiteral("ANA MARÍA") << QStringLiteral("Ana María");
    QTest::newRow("lower case") << QStringLiteral("ana maría") << QStringLiteral("Ana María");
    QTest::newRow("inverted case") << QStringLiteral("aNA mARÍA") << QStringLiteral("Ana María");
    QTest::newRow("hyphen and apostrophe join words")
        << QStringLiteral("maría-josé o'neil") << QStringLiteral("María-josé O'neil");
    QTest::newRow("two spaces kept")
        << QStringLiteral("JUAN  pérez") << QStringLiteral("Juan  Pérez");
    QTest::newRow("leading space kept") << QStringLiteral(" ana") << QStringLiteral(" Ana");
    QTest::newRow("trailing space kept") << QStringLiteral("ana ") << QStringLiteral("Ana ");
    QTest::newRow("tab is no separator")
        << QStringLiteral("ana\tmaría") << QStringLiteral("Ana\tmaría");
    QTest::newRow("letter outside the basic plane")
        << QStringLiteral("\U00010428\U00010428") << QStringLiteral("\U00010400\U00010428");
    QTest::newRow("empty") << QString() << QString();
}

void TestCustomerText::capitalizeEachWord() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(zemtal::capitalizeEachWord(text), expected);
}

namespace {

const QList<User> customers{
    {QStringLiteral("3124"), QStringLiteral("José Pérez")},
    {QStringLiteral("12"), QStringLiteral("ANA MARÍA")},
    {QStringLiteral("77"), QStringLiteral("Ñoño Díaz")},
    {QStringLiteral("ab9"), QStringLiteral("Luis")},
    {QStringLiteral("500"), QStringLiteral("anabel")},
    {QStringLiteral("x-1"), QStringLiteral("Zoë Çelik")},
};

QStringList idsOf(const QList<qsizetype> &positions) {
    QStringList ids;
    for (const qsizetype position : positions)
        ids.append(customers.at(position).id);
    return ids;
}

} // namespace

void TestCustomerText::filter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("upper case without accent") << QStringLiteral("JOSE") << QStringList{"3124"};
    QTest::newRow("lower case with accent") << QStringLiteral("josé") << QStringList{"3124"};
    QTest::newRow("accent in the name, none typed") << QStringLiteral("maria") << QStringList{"12"};
    QTest::newRow("ñ found by n") << QStringLiteral("nono") << QStringList{"77"};
    QTest::newRow("digits inside ids") << QStringLiteral("12") << QStringList{"3124", "12"};
    QTest::newRow("letters in an id") << QStringLiteral("AB9") << QStringList{"ab9"};
    QTest::newRow("several matches keep list order")
        << QStringLiteral("ana") << QStringList{"12", "500"};
    QTest::newRow("words in another order") << QStringLiteral("díaz nono") << QStringList{"77"};
    QTest::newRow("padded with spaces") << QStringLiteral("  JOSÉ ") << QStringList{"3124"};
    QTest::newRow("a word of the id, another of the name")
        << QStringLiteral("pérez 31") << QStringList{"3124"};
    QTest::newRow("the whole text across a space")
        << QStringLiteral("josé pé") << QStringList{"3124"};
    QTest::newRow("every word must be found") << QStringLiteral("jose ana") << QStringList{};
    QTest::newRow("one word found twice in one name")
        << QStringLiteral("ana an") << QStringList{"12", "500"};
    QTest::newRow("spaces alone hold no word")
        << QStringLiteral("  ") << QStringList{"3124", "12", "77", "ab9", "500", "x-1"};
    QTest::newRow("cleared") << QString() << QStringList{"3124", "12", "77", "ab9", "500", "x-1"};
    QTest::newRow("a letter kept with its accent") << QStringLiteral("Ç") << QStringList{"x-1"};
    QTest::newRow("a sign in an id") << QStringLiteral("-") << QStringList{"x-1"};
    QTest::newRow("two neighbours' names don't join") << QStringLiteral("rezana") << QStringList{};
    QTest::newRow("the same letters in another order") << QStringLiteral("ilek") << QStringList{};
    QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{};
}

void TestCustomerText::filter() {
    QFETCH(QString, query);
    QFETCH(QStringList, ids);
    QCOMPARE(idsOf(CustomerSearchIndex(customers).filter(query)), ids);
}

void TestCustomerText::narrowingGivesTheSameResultAsAFullPass_data() {
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("narrows");
    QTest::newRow("typed one more letter") << QStringLiteral("an") << QStringLiteral("ana") << true;
    QTest::newRow("case changed") << QStringLiteral("an") << QStringLiteral("AN") << true;
    QTest::newRow("from empty") << QString() << QStringLiteral("j") << true;
    QTest::newRow("typed another word") << QStringLiteral("ana") << QStringLiteral("ana 1") << true;
    QTest::newRow("a space between two words")
        << QStringLiteral("pérezjosé") << QStringLiteral("pérez josé") << false;
    QTest::newRow("words swapped") << QStringLiteral("ana 12") << QStringLiteral("12 ana") << false;
    QTest::newRow("deleted a letter") << QStringLiteral("ana") << QStringLiteral("an") << false;
    QTest::newRow("replaced") << QStringLiteral("ana") << QStringLiteral("luis") << false;
}

void TestCustomerText::narrowingGivesTheSameResultAsAFullPass() {
    QFETCH(QString, earlier);
    QFETCH(QString, query);
    QFETCH(bool, narrows);
    QCOMPARE(narrowsSearch(earlier, query), narrows);
    const CustomerSearchIndex index(customers);
    if (narrows)
        QCOMPARE(index.filter(query, index.filter(earlier)), index.filter(query));
}

ZEMTAL_TEST_GUILESS_MAIN(TestCustomerText)
#include "tst_customer_text.moc"
