// The longest stall of the UI thread while the grid scrolls fast through 50,000 customers'
// photos: a frame every 16 ms moving the grid by 150 logical pixels (about 9,000 px/s, some
// 30 rows a second), photos decoding behind it.
//
//   bench_users_scroll [customers] [seconds]

#include "big_gym.h"

#include "screens/users_screen.h"
#include "widgets/user_photo_cache.h"
#include "widgets/users_grid.h"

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
    auto *grid = page.findChild<UsersGrid *>(QStringLiteral("usersGrid"));
    QScrollBar *bar = grid->verticalScrollBar();
    bench::waitUntil([] { return false; }, 500);

    constexpr int frameMs = 16;
    constexpr int step = 150;
    QList<double> gaps, frames; // between frames; the work of one frame (scroll and paint)
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(frameMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            gaps.append((now - last) / 1e6);
        last = now;
        bar->setValue(std::min(bar->value() + step, bar->maximum()));
        grid->viewport()->repaint();
        frames.append((clock.nsecsElapsed() - now) / 1e6);
    });
    ticker.start();
    bench::waitUntil([] { return false; }, seconds * 1000);
    ticker.stop();

    std::sort(gaps.begin(), gaps.end());
    std::sort(frames.begin(), frames.end());
    auto at = [](const QList<double> &sorted, double share) {
        return sorted[std::min<qsizetype>(sorted.size() - 1, qsizetype(share * sorted.size()))];
    };
    std::printf("customers %d, %d frames, scrolled %d of %d px\n", customers, int(frames.size()),
                bar->value(), bar->maximum());
    std::printf("frame work (scroll + paint)   median %6.2f ms   p99 %6.2f ms   max %6.2f ms\n",
                at(frames, 0.5), at(frames, 0.99), frames.last());
    std::printf("time between frames (16 ms)   median %6.2f ms   p99 %6.2f ms   max %6.2f ms\n",
                at(gaps, 0.5), at(gaps, 0.99), gaps.last());
    std::printf("longest UI stall (gap beyond the 16 ms frame)                      %6.2f ms\n",
                std::max(0.0, gaps.last() - frameMs));
    std::printf("photo cache %.1f MB\n", grid->photos()->usedBytes() / 1048576.0);
    return 0;
}
