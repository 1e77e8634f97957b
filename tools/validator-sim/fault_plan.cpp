#include "fault_plan.h"

#include <QStringList>

namespace zemtal::sim {

namespace {

// A 64-bit mix (splitmix64's finaliser): consecutive inputs give unrelated outputs.
std::uint64_t mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

// FNV-1a: the same on every run and every platform, unlike qHash, which is seeded per process.
std::uint64_t fingerprint(const QByteArray &bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

// A number in [0, 1) from 53 of the bits.
double unitOf(std::uint64_t bits) {
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

} // namespace

QString faultName(Fault fault) {
    switch (fault) {
    case Fault::None:
        return QStringLiteral("none");
    case Fault::Late:
        return QStringLiteral("late");
    case Fault::Error:
        return QStringLiteral("error");
    case Fault::Reset:
        return QStringLiteral("reset");
    case Fault::Refuse:
        return QStringLiteral("refuse");
    case Fault::Silent:
        return QStringLiteral("silent");
    case Fault::Slow:
        return QStringLiteral("slow");
    }
    return {};
}

std::optional<FaultRates> parseFaultRates(const QString &text, QString *problem) {
    FaultRates rates;
    const QList<std::pair<QString, double *>> names{
        {faultName(Fault::Late), &rates.late},     {faultName(Fault::Error), &rates.error},
        {faultName(Fault::Reset), &rates.reset},   {faultName(Fault::Refuse), &rates.refuse},
        {faultName(Fault::Silent), &rates.silent}, {faultName(Fault::Slow), &rates.slow}};
    QStringList seen;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pair = item.split(QLatin1Char('='));
        const QString name = pair.first().trimmed();
        bool ok = pair.size() == 2;
        const double rate = ok ? pair.last().trimmed().toDouble(&ok) : 0;
        double *target = nullptr;
        for (const auto &[known, field] : names)
            if (known == name)
                target = field;
        if (!target || seen.contains(name) || !ok || !(rate >= 0 && rate <= 1)) {
            *problem = QStringLiteral("\"%1\" is not one of late, error, reset, refuse, silent, "
                                      "slow given once with a rate from 0 to 1")
                           .arg(item);
            return std::nullopt;
        }
        seen.append(name);
        *target = rate;
    }
    if (rates.late + rates.error + rates.reset + rates.refuse + rates.silent + rates.slow > 1) {
        *problem = QStringLiteral("the rates add up to more than 1");
        return std::nullopt;
    }
    return rates;
}

FaultPlan::FaultPlan(std::uint64_t seed, FaultRates rates)
    : _seed(seed)
    , _rates(rates) {}

FaultDecision FaultPlan::decide(const QByteArray &identity, RequestKind kind) {
    const std::uint64_t request = mix(fingerprint(identity) ^ mix(_seed));
    const std::uint64_t draw = mix(request + _occurrences[request]++);
    const double roll = unitOf(draw);
    const bool tookEffect = unitOf(mix(draw)) < 0.5;

    const bool terminal = kind == RequestKind::TerminalChange;
    const bool change = kind == RequestKind::Change;
    const QList<std::pair<Fault, double>> thresholds{{Fault::Late, _rates.late},
                                                     {Fault::Error, _rates.error},
                                                     {Fault::Reset, _rates.reset},
                                                     {Fault::Refuse, terminal ? _rates.refuse : 0},
                                                     {Fault::Silent, terminal ? _rates.silent : 0},
                                                     {Fault::Slow, change ? _rates.slow : 0}};
    double below = 0;
    for (const auto &[fault, rate] : thresholds) {
        below += rate;
        if (roll < below)
            return {fault, fault == Fault::Slow || (kind != RequestKind::Read && tookEffect)};
    }
    return {};
}

} // namespace zemtal::sim
