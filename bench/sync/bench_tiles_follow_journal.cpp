// What the terminal tiles cost the journal by following it: 200 changes journalled back to
// back, each a durable store of a journal of 10,000 changes with three terminals, without and
// with the tiles' follower (TerminalDeliveries, which reads the journal again after every
// store). The run's receipts and every customer change store the journal this way while the
// home page or the synchronisation page is shown. Runs in a temporary home.
//
//   bench_tiles_follow_journal [changes]
#include "bench_home.h"
#include "core/journal/sync_service.h"
#include "core/journal/terminal_delivery.h"
#include "process_figures.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace zemtal;

namespace {

QByteArray journal(int length) {
    auto array = nlohmann::ordered_json::array();
    for (int index = 0; index < length; ++index) {
        const auto id = std::to_string(100000 + index);
        array.push_back({{"action", "Add"},
                         {"syncedDevices", nlohmann::ordered_json{1}},
                         {"userId", id},
                         {"userName", "Cliente Núñez de Prueba " + id}});
    }
    return QByteArray::fromStdString(array.dump());
}

struct Figures {
    double wallMs = 0;
    double cpuMs = 0; // the window's thread's own
};

// Journals `changes` additions one after the other; with a follower, also waits until it has
// read the last store.
Figures journalChanges(const bench::ThreeTerminalHome &home, int changes, bool follow) {
    bench::writeFile(home.workPath(QStringLiteral("hikvision/sync.json")), journal(10'000));
    std::unique_ptr<TerminalDeliveries> follower;
    if (follow) {
        follower = std::make_unique<TerminalDeliveries>();
        for (int pass = 0; !follower->known() && pass < 100'000; ++pass)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double cpuBefore = bench::threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    for (int index = 0; index < changes; ++index)
        QCoro::waitFor(addSyncRegister(SyncAction::Delete, User{QString::number(index), "X"}));
    // Bounded: each pass of the loop either reads or waits for the read under way.
    for (int pass = 0; follower && follower->of(2).pending < 10'000 + changes && pass < 100'000;
         ++pass)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return {double(clock.nsecsElapsed()) / 1e6, bench::threadCpuMs() - cpuBefore};
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const int changes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    bench::ThreeTerminalHome home;
    journalChanges(home, changes, false); // warms the file system's and the allocator's caches
    const Figures alone = journalChanges(home, changes, false);
    const Figures followed = journalChanges(home, changes, true);
    std::printf("%d changes journalled, journal of 10,000 changes, three terminals\n", changes);
    std::printf("%-36s %12s %12s\n", "", "wall ms", "thread CPU ms");
    std::printf("%-36s %12.1f %12.1f\n", "stores alone (floor)", alone.wallMs, alone.cpuMs);
    std::printf("%-36s %12.1f %12.1f\n", "stores, the tiles following", followed.wallMs,
                followed.cpuMs);
    std::printf("%-36s %12.2f %12.2f\n", "ratio", followed.wallMs / alone.wallMs,
                followed.cpuMs / alone.cpuMs);
    std::printf("%-36s %12.2f\n", "per store, ms more", (followed.wallMs - alone.wallMs) / changes);
    return 0;
}
