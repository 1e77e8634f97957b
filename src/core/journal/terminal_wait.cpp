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
    const QList<LeftBehind> &left = run.lastReport().leftBehind;
    const auto behind = std::find_if(left.cbegin(), left.cend(), [&terminal](const LeftBehind &l) {
        return l.terminal.id == terminal.id;
    });
    if (behind != left.cend())
        return {TerminalWait::Why::LeftBehind, {}, behind->why, behind->status};
    const QList<SyncRefusal> &refusals = run.refusals();
    if (std::any_of(refusals.cbegin(), refusals.cend(),
                    [&terminal](const SyncRefusal &r) { return r.terminal.id == terminal.id; }))
        return {TerminalWait::Why::BehindRefusal};
    return {TerminalWait::Why::NextRun};
}

} // namespace zemtal
