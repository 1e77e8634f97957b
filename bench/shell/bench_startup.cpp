// Time from process start to the first painted frame, and resident memory once idle:
// the panel's window against a bare Qt Widgets window built the same way, and against a
// bare window that shows one line of text in the panel's face (what any window that draws
// text pays for the font machinery).
//
//   bench_startup [runs]          runs all three, prints medians and ratios
//   bench_startup --probe panel|bare|text   one measurement (used by the runner)

#include "gui/shell/my_app.h"
#include "gui/theme/theme.h"
#include "percentile.h"
#include "process_figures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since this process was created, from the kernel's own record.
double msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / sysconf(_SC_CLK_TCK);
}

// Reports once the window has painted its first frame, then idles and reports memory.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QWidget *window)
        : _window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == _window && event->type() == QEvent::Paint && !_painted) {
            _painted = true;
            // The frame is done once this paint event returns.
            QTimer::singleShot(0, this, [] {
                std::printf("first-paint-ms %.1f\n", msSinceProcessStart());
                QTimer::singleShot(2000, [] {
                    std::printf("idle-rss-mb %.1f\n", zemtal::bench::residentMb());
                    QApplication::quit();
                });
            });
        }
        return false;
    }

private:
    QWidget *_window;
    bool _painted = false;
};

int probe(int argc, char *argv[], const QByteArray &kind) {
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window;
    if (kind == "panel") {
        window = std::make_unique<zemtal::MyApp>();
        zemtal::prepareWindow(window.get());
    } else {
        window = std::make_unique<QWidget>();
        if (kind == "text")
            zemtal::theme::label(QStringLiteral("Zemtal Access Control"),
                                 zemtal::theme::font(zemtal::theme::TextSize::Body), Qt::black,
                                 window.get());
        window->resize(1000, 815);
        window->setWindowTitle(QStringLiteral("bare"));
        window->show();
    }
    FirstPaintProbe probe(window.get());
    return QApplication::exec();
}

struct Figures {
    QList<double> paintMs, rssMb;
};

void measure(const QString &self, const QString &kind, Figures &figures) {
    QProcess process;
    process.start(self, {QStringLiteral("--probe"), kind});
    process.waitForFinished(60000);
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        if (parts[0] == "first-paint-ms")
            figures.paintMs.append(parts[1].toDouble());
        if (parts[0] == "idle-rss-mb")
            figures.rssMb.append(parts[1].toDouble());
    }
}

// The panel's medians beside a peer's, and their ratios.
void printAgainst(const char *heading, const char *peerName, const Figures &panel,
                  const Figures &peer) {
    using zemtal::bench::median;
    std::printf("%-28s %10s %10s %8s\n", heading, "panel", peerName, "ratio");
    std::printf("%-28s %10.1f %10.1f %8.2f\n", "first painted frame (ms)", median(panel.paintMs),
                median(peer.paintMs), median(panel.paintMs) / median(peer.paintMs));
    std::printf("%-28s %10.1f %10.1f %8.2f\n", "resident memory idle (MB)", median(panel.rssMb),
                median(peer.rssMb), median(panel.rssMb) / median(peer.rssMb));
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 3 && qstrcmp(argv[1], "--probe") == 0)
        return probe(argc, argv, QByteArray(argv[2]));

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString self = QCoreApplication::applicationFilePath();
    Figures panel, bare, text;
    measure(self, QStringLiteral("panel"), panel); // warm-up: disk caches
    panel = {};
    for (int i = 0; i < runs; ++i) { // alternate so drift hits all alike
        measure(self, QStringLiteral("panel"), panel);
        measure(self, QStringLiteral("bare"), bare);
        measure(self, QStringLiteral("text"), text);
    }
    printAgainst("startup (median of runs)", "bare", panel, bare);
    printAgainst("against one line of text", "text", panel, text);
    std::printf("runs: %d each, platform: %s\n", runs, qgetenv("QT_QPA_PLATFORM").constData());
    return 0;
}
