// Resident memory with a big gym's customers (200,000 unless told) loaded and the grid
// scrolled from the first card to the last, a screen at a time, the visible photos decoded on
// the way.
//
//   bench_customers_memory [customers]

#include "big_gym.h"

#include "gui/customers/customer_photo_cache.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/users_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>

using namespace zemtal;

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200'000;
    bench::BigGym gym(customers);
    if (!gym.ready())
        return 1;

    const double before = bench::residentMb();
    UsersScreen page;
    page.resize(1000, 760);
    page.show();
    if (!bench::waitUntil([&] { return !page.loadingUsers(); }, 60'000))
        return 2;
    bench::waitUntil([] { return false; }, 500);
    const double loaded = bench::residentMb();

    auto *grid = page.findChild<CustomersGrid *>(QStringLiteral("customersGrid"));
    QScrollBar *bar = grid->verticalScrollBar();
    QElapsedTimer timer;
    timer.start();
    int screens = 0;
    for (int value = 0; value <= bar->maximum(); value += grid->viewport()->height()) {
        bar->setValue(value);
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        ++screens;
    }
    bar->setValue(bar->maximum());
    bench::waitUntil([] { return false; }, 1500); // the last screen's photos
    const double scrolled = bench::residentMb();

    std::printf("customers                                   %d\n", customers);
    std::printf("resident, before the page                   %7.1f MB\n", before);
    std::printf("resident, list loaded                       %7.1f MB\n", loaded);
    std::printf("scrolled end to end: %d screens in %.1f s\n", screens, timer.elapsed() / 1000.0);
    bench::printAgainstTarget("resident, scrolled end to end", scrolled,
                              bench::scaleTargets(customers).residentMb, "MB");
    std::printf("peak resident                               %7.1f MB\n", bench::peakResidentMb());
    std::printf("photo cache                                 %7.1f MB of %.0f MB\n",
                grid->photos()->usedBytes() / 1048576.0, grid->photos()->budgetBytes() / 1048576.0);
    return 0;
}
