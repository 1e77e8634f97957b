// The longest stall of the UI thread while the grid scrolls fast through 50,000 customers'
// photos: a frame every 16 ms moving the grid by 150 logical pixels (about 9,000 px/s, some
// 30 rows a second), photos decoding behind it.
//
//   bench_customers_scroll [customers] [seconds]

#include "big_gym.h"
#include "percentile.h"

#include "gui/customers/customer_photo_cache.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/users_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace zemtal;

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50'000;
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 8;
    bench::BigGym gym(customers);
    if (!gym.ready())
        return 1;

    UsersScreen page;
    page.resize(1000, 760);
    page.show();
    if (!bench::waitUntil([&] { return !page.loadingUsers(); }, 60'000))
        return 2;
    auto *grid = page.findChild<CustomersGrid *>(QStringLiteral("customersGrid"));
    QScrollBar *bar = grid->verticalScrollBar();
    bench::waitUntil([] { return false; }, 500);

    constexpr int frameMs = 16;
    constexpr int step = 150;
    // Between frames; the work of one frame (scroll and paint), in wall time and in this
    // thread's processor time (the machine may give the processor to others meanwhile).
    // Also the thread's processor time from one frame to the next: its own work, told
    // apart from waiting for a processor.
    QList<double> gaps, frames, frameCpu, gapCpu;
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    double lastCpu = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(frameMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpuStart = bench::threadCpuMs();
        if (last >= 0) {
            gaps.append((now - last) / 1e6);
            gapCpu.append(cpuStart - lastCpu);
        }
        last = now;
        lastCpu = cpuStart;
        bar->setValue(std::min(bar->value() + step, bar->maximum()));
        grid->viewport()->repaint();
        frameCpu.append(bench::threadCpuMs() - cpuStart);
        frames.append((clock.nsecsElapsed() - now) / 1e6);
    });
    ticker.start();
    bench::waitUntil([] { return false; }, seconds * 1000);
    ticker.stop();

    using bench::percentile;
    std::printf("customers %d, %d frames, scrolled %d of %d px\n", customers, int(frames.size()),
                bar->value(), bar->maximum());
    std::printf("frame work (scroll + paint)   median %6.2f ms   p99 %6.2f ms   max %6.2f ms\n",
                percentile(frames, 0.5), percentile(frames, 0.99), percentile(frames, 1));
    std::printf("frame work, processor time    median %6.2f ms   p99 %6.2f ms   max %6.2f ms\n",
                percentile(frameCpu, 0.5), percentile(frameCpu, 0.99), percentile(frameCpu, 1));
    std::printf("time between frames (16 ms)   median %6.2f ms   p99 %6.2f ms   max %6.2f ms\n",
                percentile(gaps, 0.5), percentile(gaps, 0.99), percentile(gaps, 1));
    std::printf("UI thread's own work per frame median %6.2f ms   p99 %6.2f ms   max %6.2f ms\n",
                percentile(gapCpu, 0.5), percentile(gapCpu, 0.99), percentile(gapCpu, 1));
    std::printf(
        "longest UI stall: gap beyond the 16 ms frame %6.2f ms (own work at most %.2f ms)\n",
        std::max(0.0, percentile(gaps, 1) - frameMs), percentile(gapCpu, 1));
    std::printf("photo cache %.1f MB\n", grid->photos()->usedBytes() / 1048576.0);
    return 0;
}
