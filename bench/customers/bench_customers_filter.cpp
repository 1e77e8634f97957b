// One keystroke in the customer search at 50,000 customers (or as many as told): the search
// keys folded once per load (what the page does) against folding every name again at every
// keystroke. The query's words may come in any order.
//
//   bench_customers_filter [customers]

#include "core/customers/customer_search.h"
#include "core/support/string_utils.h"
#include "gui/customers/customers_list_model.h"
#include "percentile.h"
#include "process_figures.h"
#include "scale_targets.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace zemtal;

namespace {

QList<User> spanishCustomers(int count) {
    const QStringList first{"Lucía",     "Mateo",  "Sofía", "Hugo",  "Martina", "Leo",   "Valeria",
                            "Pablo",     "Julia",  "Íñigo", "Paula", "Álvaro",  "Emma",  "Diego",
                            "Ana María", "Adrián", "Elena", "José",  "Irene",   "Javier"};
    const QStringList last{"García",   "Rodríguez", "González",  "Fernández", "López",
                           "Martínez", "Sánchez",   "Pérez",     "Gómez",     "Martín",
                           "Jiménez",  "Ruiz",      "Hernández", "Díaz",      "Moreno",
                           "Muñoz",    "Álvarez",   "Romero",    "Núñez",     "Navarro"};
    QList<User> users;
    users.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = first[i % first.size()] + ' ' + last[(i / 20) % last.size()] + ' ' +
                             last[(i / 400) % last.size()];
        users.append({QString::number(10'000'001 + i), (i % 3 == 0) ? name.toUpper() : name});
    }
    return users;
}

// Folds every name again: what the search would cost without keys kept per load.
qsizetype naiveFilter(const QList<User> &users, const QString &text) {
    const QString query = text.toLower();
    const QString folded = removeDiacritics(query);
    qsizetype matches = 0;
    for (const User &user : users) {
        if (user.id.toLower().contains(query) ||
            removeDiacritics(user.name.toLower()).contains(folded))
            ++matches;
    }
    return matches;
}

struct Figures {
    double median;
    double worst;
    double cpuMedian;
    double cpuWorst;
};

Figures figures(const QList<double> &wall, const QList<double> &cpu) {
    return {bench::median(wall), bench::percentile(wall, 1), bench::median(cpu),
            bench::percentile(cpu, 1)};
}

template <typename Step>
Figures timeKeystrokes(const QStringList &keystrokes, int rounds, Step step) {
    QList<double> wall, cpu;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &text : keystrokes) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = bench::threadCpuMs();
            step(text);
            cpu.append(bench::threadCpuMs() - cpuStart);
            wall.append(timer.nsecsElapsed() / 1e6);
        }
    }
    return figures(wall, cpu);
}

void print(const char *what, const Figures &figures) {
    std::printf("%-44s wall median %6.2f  worst %6.2f   cpu median %6.2f  worst %6.2f ms\n", what,
                figures.median, figures.worst, figures.cpuMedian, figures.cpuWorst);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50'000;
    const QList<User> users = spanishCustomers(count);
    // Typing a name, then an id, then a surname before the first name, clearing in between.
    const QStringList keystrokes{"m",        "ma",        "mar",       "marí", "maría", "maría ",
                                 "maría g",  "",          "1",         "10",   "100",   "1000",
                                 "10004",    "",          "JOSE",      "",     " ",     "garcía",
                                 "garcía l", "garcía lu", "garcía luc"};

    CustomersListModel model(QString{});
    QList<double> keysWall, keysCpu;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = bench::threadCpuMs();
        model.setCustomers(users);
        keysCpu.append(bench::threadCpuMs() - cpuStart);
        keysWall.append(timer.nsecsElapsed() / 1e6);
    }

    const CustomerSearchIndex index(users);
    const Figures fullPass = timeKeystrokes(keystrokes, 5, [&](const QString &text) {
        volatile auto found = index.filter(text).size();
        (void)found;
    });
    const Figures page =
        timeKeystrokes(keystrokes, 5, [&](const QString &text) { model.setSearchQuery(text); });
    const Figures naive = timeKeystrokes(keystrokes, 2, [&](const QString &text) {
        volatile auto found = naiveFilter(users, text);
        (void)found;
    });

    std::printf("customers %d\n", count);
    print("search keys, once per load (setCustomers)", figures(keysWall, keysCpu));
    print("keystroke, one pass over the keys", fullPass);
    print("keystroke, as the page does (narrowing)", page);
    print("keystroke, re-folding every name (naive)", naive);
    bench::printAgainstTarget("keystroke, as the page does: wall median", page.median,
                              bench::scaleTargets(count).filterMs, "ms");
    return 0;
}
