// Load and show a big gym's customers from the stand-in validator (its answer made once and
// then served from memory, as a local validator would): from the page's creation to its first
// frame with the grid filled, the longest stretch the window's thread is kept busy meanwhile,
// and a keystroke in the search field as the page handles it.
//
//   bench_customers_load [customers] [runs]

#include "big_gym.h"
#include "percentile.h"
#include "scale_targets.h"

#include "core/customers/people_service.h"
#include "core/validator/http.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/users_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace zemtal;

namespace {

// Notes when the grid has painted itself with customers in it.
class FilledFrame : public QObject {
public:
    explicit FilledFrame(QListView *grid)
        : _grid(grid) {
        grid->viewport()->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && _grid->model()->rowCount() > 0)
            QTimer::singleShot(0, this, [this] { painted = true; }); // once this paint is done
        return false;
    }

private:
    QListView *_grid;
};

// A 1 ms timer that measures its own lateness: how long the window's thread went without
// coming back to its event loop, in wall time and in the thread's own processor time (the
// machine may give the processor to other programs meanwhile).
class BusyWatch : public QObject {
public:
    BusyWatch() {
        _tick.setTimerType(Qt::PreciseTimer);
        _tick.setInterval(1);
        connect(&_tick, &QTimer::timeout, this, &BusyWatch::look);
        _clock.start();
        _lastCpu = bench::threadCpuMs();
        _tick.start();
    }
    double longestWallMs() const { return _longestWall; }
    double longestCpuMs() const { return _longestCpu; }

private:
    void look() {
        const double now = _clock.nsecsElapsed() / 1e6;
        const double cpu = bench::threadCpuMs();
        _longestWall = std::max(_longestWall, now - _last - 1);
        _longestCpu = std::max(_longestCpu, cpu - _lastCpu);
        _last = now;
        _lastCpu = cpu;
    }

    QTimer _tick;
    QElapsedTimer _clock;
    double _last = 0;
    double _lastCpu = 0;
    double _longestWall = 0;
    double _longestCpu = 0;
};

// Typing a name, then an id, then a surname before the first name, clearing in between: each
// step is one keystroke's text.
const QStringList keystrokes{"m",       "ma",     "mar",      "marí",      "maría",     "maría ",
                             "maría g", "",       "1",        "10",        "100",       "1000",
                             "10004",   "",       "jose",     "",          "lucía",     "",
                             " ",       "garcía", "garcía l", "garcía lu", "garcía luc"};

// One keystroke as the page takes it: the field's change filters the list and words the
// counts; then the grid lays out the first slice of its new rows, the one its next frame
// shows. The rest is laid out between events before the next keystroke.
struct Keystrokes {
    QList<double> whole;  // the field's change, then the grid's layout
    QList<double> layout; // the grid's layout alone
};
Keystrokes timeKeystrokes(UsersScreen &page, int rounds) {
    auto *field = page.findChild<QLineEdit *>(QStringLiteral("searchField"));
    auto *grid = page.findChild<CustomersGrid *>(QStringLiteral("customersGrid"));
    Keystrokes times;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &text : keystrokes) {
            QElapsedTimer timer;
            timer.start();
            field->setText(text);
            const qint64 filtered = timer.nsecsElapsed();
            grid->doItemsLayout();
            times.whole.append(timer.nsecsElapsed() / 1e6);
            times.layout.append((timer.nsecsElapsed() - filtered) / 1e6);
            bench::waitUntil([] { return false; }, 30);
        }
    }
    return times;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200'000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    bench::BigGym gym(customers);
    if (!gym.ready())
        return 1;

    QList<double> transfer, fetch, loaded, shown, busyWall, busyCpu;
    Keystrokes typing;
    QNetworkAccessManager client;
    double answerMb = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The answer alone (the first one also makes the stand-in's listing), and its transfer.
        const HttpResponse answer = QCoro::waitFor(
            awaitResponse(client.get(QNetworkRequest(validatorUrl("/hikvision/customer"))),
                          requestTimeLimits().exchange));
        transfer.append(timer.nsecsElapsed() / 1e6);
        answerMb = answer.body.size() / 1048576.0;

        timer.restart();
        const QList<User> people = QCoro::waitFor(getAllPeople());
        fetch.append(timer.nsecsElapsed() / 1e6);
        if (people.size() != customers)
            return 2;

        const BusyWatch busy;
        timer.restart();
        UsersScreen page;
        page.resize(1000, 760);
        page.show();
        if (!bench::waitUntil([&] { return !page.loadingUsers(); }, 60'000))
            return 3;
        const double loadedAt = timer.nsecsElapsed() / 1e6;
        FilledFrame frame(page.findChild<QListView *>(QStringLiteral("customersGrid")));
        if (!bench::waitUntil([&] { return frame.painted; }, 60'000))
            return 4;
        loaded.append(loadedAt);
        shown.append(timer.nsecsElapsed() / 1e6);
        busyWall.append(busy.longestWallMs());
        busyCpu.append(busy.longestCpuMs());
        if (run == runs - 1)
            typing = timeKeystrokes(page, 5);
    }
    using bench::median;
    const bench::ScaleTargets target = bench::scaleTargets(customers);
    std::printf("customers %d, median of %d runs\n", customers, runs);
    std::printf("  answer transferred (%5.1f MB)                %8.1f ms\n", answerMb,
                median(transfer));
    std::printf("  getAllPeople (the answer, then the records)  %8.1f ms\n", median(fetch));
    std::printf("  page created -> list loaded                  %8.1f ms\n", median(loaded));
    std::printf("  longest wait of a 1 ms timer while loading   %8.1f ms (wall, machine's load "
                "included)\n",
                median(busyWall));
    bench::printAgainstTarget("page created -> first frame with the grid", median(shown),
                              target.firstFrameMs, "ms");
    bench::printAgainstTarget("window's thread busy at a stretch while loading", median(busyCpu),
                              target.busyMs, "ms");
    bench::printAgainstTarget("keystroke on the page's path (median)", median(typing.whole),
                              target.keystrokeMs, "ms");
    std::printf("  keystroke, worst of %d                       %8.2f ms\n",
                int(typing.whole.size()), bench::percentile(typing.whole, 1));
    std::printf("  keystroke, the grid's first slice (median)   %8.2f ms\n", median(typing.layout));
    return 0;
}
