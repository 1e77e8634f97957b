// Signing and removing the journal's first register, durable stores included, with
// journals of 1,000 and 10,000 registers and three configured terminals; beside them the
// floor (the journal's text written durably by itself) and a read. The first operation on
// a journal written by someone else decodes it in full (the "worst" of "read"). Runs in a
// temporary home, never the real Documents folder.
//
//   bench_sync_journal [operations per size]
#include "bench_home.h"
#include "core/journal/sync_service.h"
#include "percentile.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

using namespace zemtal;

namespace {

const QList<Device> terminals = {
    {1, "127.0.0.11", "Entrada"}, {2, "127.0.0.12", "Salida"}, {3, "127.0.0.13", "Piscina"}};

// A journal of `length` registers; the first `signedByAll` are signed by every terminal.
std::string journal(int length, int signedByAll) {
    auto array = nlohmann::ordered_json::array();
    for (int index = 0; index < length; ++index) {
        const auto id = std::to_string(100000 + index);
        array.push_back({{"action", index % 4 == 0 ? "Delete" : "Add"},
                         {"syncedDevices", index < signedByAll ? nlohmann::ordered_json{3, 1, 2}
                                                               : nlohmann::ordered_json::array()},
                         {"userId", id},
                         {"userName", "Cliente Núñez de Prueba " + id}});
    }
    return array.dump();
}

struct Figures {
    double median, p95, worst;
};

Figures summarise(const QList<double> &ms) {
    return {bench::median(ms), bench::percentile(ms, 0.95), bench::percentile(ms, 1)};
}

template <typename Operation> Figures time(int operations, Operation operation) {
    QList<double> ms;
    for (int index = 0; index < operations; ++index) {
        QElapsedTimer timer;
        timer.start();
        operation(index);
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    return summarise(ms);
}

void print(const char *what, int length, const Figures &figures) {
    std::printf("%-7s %6d registers   median %6.2f ms   p95 %6.2f ms   worst %6.2f ms\n", what,
                length, figures.median, figures.p95, figures.worst);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const int operations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const bench::ThreeTerminalHome home;

    std::printf("goal: at most 20 ms per operation at 10,000 registers\n");
    for (const int length : {1000, 10000}) {
        const std::string text = journal(length, operations);
        bench::writeFile(home.workPath(QStringLiteral("hikvision/sync.json")),
                         QByteArray::fromStdString(text));
        // The floor: the same text written durably by itself, next to the journal.
        print("write", length, time(operations, [&](int) {
                  QSaveFile file(home.workPath(QStringLiteral("hikvision/floor.json")));
                  if (!file.open(QIODevice::WriteOnly) ||
                      file.write(text.data(), static_cast<qint64>(text.size())) !=
                          static_cast<qint64>(text.size()) ||
                      !file.commit())
                      qFatal("cannot write the floor file");
              }));
        print("read", length, time(operations, [](int) { QCoro::waitFor(getSyncRegisters()); }));
        // A run's receipt for the first register: the same change however often it is signed.
        const SyncRegister first = QCoro::waitFor(getSyncRegisters()).first();
        print("sign", length, time(operations, [&](int index) {
                  const SyncReceipt receipt{0, terminals[index % terminals.size()], first};
                  if (!QCoro::waitFor(signSyncRegisters({receipt})).isEmpty())
                      qFatal("the first register was not signed");
              }));
        print("delete", length, time(operations, [](int) {
                  if (!QCoro::waitFor(deleteSyncRegistersSignedByAll(1, {})))
                      qFatal("the signed registers could not be removed");
              }));
    }
    return 0;
}
