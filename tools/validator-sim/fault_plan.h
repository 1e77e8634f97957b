#pragma once

// The faults the stand-in injects into the validator's interface, at a rate for each kind.
// A request's fault follows from the seed, the request itself (method, path, body) and how
// many times that same request came before, never from timing or from other requests: a run
// that sends the same requests meets the same faults, in whatever order they arrive.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace zemtal::sim {

enum class Fault {
    None,
    Late,   // answered after the late delay; a change may or may not have been made
    Error,  // 500, nothing done
    Reset,  // the connection is closed without an answer; a change may or may not have been made
    Refuse, // a terminal's change only: the terminal refuses (500), nothing done
    Silent, // a terminal's change only: no answer at all, nothing done
    Slow,   // a customer change only: carried out after twice the late delay, never answered
};

QString faultName(Fault fault);

struct FaultRates {
    double late = 0;
    double error = 0;
    double reset = 0;
    double refuse = 0;
    double silent = 0;
    double slow = 0;

    bool any() const { return late + error + reset + refuse + silent + slow > 0; }
};

// Reads "late=0.05,error=0.05,reset=0.05,refuse=0.05,silent=0.02,slow=0.02" (any of the names, each
// at most once, each rate from 0 to 1, the rates together at most 1). Nothing, with the reason in
// `problem`, when the text is not that.
std::optional<FaultRates> parseFaultRates(const QString &text, QString *problem);

struct FaultDecision {
    Fault fault = Fault::None;
    // For a late or reset change: it was made before the answer was lost (otherwise the
    // request never reached the place that makes it). A slow change is always made, late.
    bool tookEffect = false;
};

enum class RequestKind {
    Read,           // nothing changes: the configuration, the list, a capture, the views
    Change,         // creating or deleting a customer
    TerminalChange, // a terminal's addition or removal: refusals and silence apply too
};

class FaultPlan {
public:
    FaultPlan(std::uint64_t seed, FaultRates rates);

    // The fault of this request: `identity` names it (its method, path and body).
    FaultDecision decide(const QByteArray &identity, RequestKind kind);

private:
    std::uint64_t _seed;
    FaultRates _rates;
    QHash<std::uint64_t, std::uint32_t> _occurrences; // per identity, how many came before
};

} // namespace zemtal::sim
