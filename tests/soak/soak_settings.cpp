#include "soak_settings.h"

#include <QMap>
#include <QStringList>

namespace zemtal::soak {

namespace {

const QString defaultFaults =
    QStringLiteral("late=0.05,error=0.05,reset=0.05,refuse=0.05,silent=0.02,slow=0.02,"
                   "needs-customer=1,"
                   "kill=0.02,config=0.03,config-null=0.03,panel-kill=0.02,disk-full=0.03,"
                   "terminal-out=0.01,journal-damaged=0.02,lock-taken=0.008,"
                   "same-customer=0.05,re-add=0.04");

} // namespace

qint64 environmentNumber(const char *name, qint64 fallback) {
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

FaultMix faultMix() {
    FaultMix mix;
    const QMap<QString, double *> soakOwn{
        {QStringLiteral("kill"), &mix.validatorKill},
        {QStringLiteral("config"), &mix.configAbsence},
        {QStringLiteral("config-null"), &mix.configNull},
        {QStringLiteral("panel-kill"), &mix.panelKill},
        {QStringLiteral("disk-full"), &mix.diskFull},
        {QStringLiteral("terminal-out"), &mix.terminalOut},
        {QStringLiteral("journal-damaged"), &mix.journalDamage},
        {QStringLiteral("lock-taken"), &mix.lockTaken},
        {QStringLiteral("same-customer"), &mix.sameCustomer},
        {QStringLiteral("re-add"), &mix.addAgain},
    };
    QStringList standIn;
    const QString text = qEnvironmentVariable("ZEMTAL_SOAK_FAULTS", defaultFaults);
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char('='), 0, 0);
        const double rate = item.section(QLatin1Char('='), 1).toDouble();
        if (name == QLatin1String("needs-customer"))
            mix.terminalsNeedCustomers = rate > 0;
        else if (double *chance = soakOwn.value(name))
            *chance = rate;
        else
            standIn.append(item);
    }
    mix.standInRates = standIn.join(QLatin1Char(','));
    return mix;
}

} // namespace zemtal::soak
