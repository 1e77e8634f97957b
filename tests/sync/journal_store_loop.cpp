// Stores the journal over and over until it is killed: journal_store_loop <length>.
// It first trims the journal to <length> registers; then each round appends a register
// whose id follows the last one and removes the first register (no terminals are
// configured). So every journal it stores holds consecutive ids, <length> or one more.
#include "core/journal/sync_service.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

namespace {

constexpr int rounds = 100000;

QCoro::Task<int> storeInRounds(qsizetype length) {
    auto registers = co_await zemtal::getSyncRegisters();
    if (registers.size() < length)
        co_return 1;
    // No terminal is configured: the removals take the first registers, signed or not.
    if (registers.size() > length &&
        !co_await zemtal::deleteSyncRegistersSignedByAll(registers.size() - length, {}))
        co_return 1;
    std::puts("ready");
    std::fflush(stdout);
    qlonglong next = registers.last().userId.toLongLong() + 1;
    for (int round = 0; round < rounds; ++round, ++next) {
        // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
        const zemtal::User user{QString::number(next), QStringLiteral("Cliente %1").arg(next)};
        co_await zemtal::addSyncRegister(zemtal::SyncAction::Add, user);
        if (!co_await zemtal::deleteSyncRegistersSignedByAll(1, {}))
            co_return 1;
    }
    co_return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const qsizetype length = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 0;
    return QCoro::waitFor(storeInRounds(length));
}
