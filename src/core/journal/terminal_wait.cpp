#include "core/journal/terminal_wait.h"

#include "core/devices/known_reachability.h"
#include "core/validator/validator_life.h"

#include <algorithm>

namespace zemtal {

TerminalWait terminalWait(const Device &terminal) {
    if (ValidatorLife::instance().state() != ValidatorState::Running)
        return {TerminalWait::Why::ValidatorStopped};
    if (const auto known = ReachabilityRecord::instance().lastKnown(terminal.ip);
        known && !known->reachable)
        return {TerminalWait::Why::Unreachable, known->since};
    const SyncRun &run = SyncRun::instance();
    if (run.running())
        return {TerminalWait::Why::Running};
    if (const std::optional<TerminalWait> behind = leftBehindWait(run.lastReport(), terminal))
        return *behind;
    const QList<SyncRefusal> &refusals = run.refusals();
    if (std::any_of(refusals.cbegin(), refusals.cend(),
                    [&terminal](const SyncRefusal &r) { return r.terminal.id == terminal.id; }))
        return {TerminalWait::Why::BehindRefusal};
    return {TerminalWait::Why::NextRun};
}

std::optional<TerminalWait> leftBehindWait(const SyncRunReport &report, const Device &terminal) {
    const auto behind = std::find_if(
        report.leftBehind.cbegin(), report.leftBehind.cend(),
        [&terminal](const LeftBehind &left) { return left.terminal.id == terminal.id; });
    if (behind == report.leftBehind.cend())
        return std::nullopt;
    return TerminalWait{TerminalWait::Why::LeftBehind, {}, *behind};
}

} // namespace zemtal
