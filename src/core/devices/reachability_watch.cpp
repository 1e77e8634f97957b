#include "core/devices/reachability_watch.h"

#include "core/devices/known_reachability.h"
#include "core/devices/network_utils.h"
#include "core/platform/in_flight_work.h"
#include "core/support/console_report.h"
#include "core/support/fifo_gate.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace zemtal {

namespace {

FifoGate &pingStarts() {
    static FifoGate gate;
    return gate;
}

// A free function: the watch may be gone by the time the ping answers. Counted as work in
// flight from the start, since it may wait its turn at the gate after the last ping has ended.
QCoro::Task<> checkOnce(QPointer<ReachabilityWatch> watch, QString address,
                        std::function<void(bool)> answered) {
    const InFlightWork inFlight;
    auto turn = co_await pingStarts().enter();
    if (!watch)
        co_return;                        // removed while waiting for its turn: no ping for it
    auto check = isDeviceOnline(address); // starts the ping now
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    turn.release();
    try {
        const bool reachable = co_await std::move(check);
        if (watch)
            answered(reachable);
    } catch (const std::exception &error) {
        // Not shown to the user; the last answer stands and the next check tries again.
        reportFailure(QStringLiteral("Error checking device ") + address,
                      {QString::fromUtf8(error.what())});
    }
}

} // namespace

ReachabilityWatch::ReachabilityWatch(QString address, QObject *parent)
    : QObject(parent)
    , _address(std::move(address)) {
    connect(&ReachabilityRecord::instance(), &ReachabilityRecord::changed, this,
            [this](const QString &address) {
                if (address == _address)
                    emit lastKnownChanged();
            });
}

std::optional<KnownReachability> ReachabilityWatch::lastKnown() const {
    return ReachabilityRecord::instance().lastKnown(_address);
}

bool ReachabilityWatch::isReachable() const {
    const auto known = lastKnown();
    return known && known->reachable;
}

void ReachabilityWatch::start() {
    if (_timer)
        return;
    check();
    _timer = new QTimer(this);
    _timer->setInterval(_period);
    connect(_timer, &QTimer::timeout, this, &ReachabilityWatch::check);
    _timer->start();
}

void ReachabilityWatch::setPeriod(std::chrono::milliseconds period) {
    _period = period;
    if (_timer)
        _timer->setInterval(period);
}

void ReachabilityWatch::check() {
    checkOnce(this, _address, [this](bool reachable) {
        _confirmed = true;
        ReachabilityRecord::instance().record(_address, reachable);
        emit checked(reachable);
    });
}

} // namespace zemtal
