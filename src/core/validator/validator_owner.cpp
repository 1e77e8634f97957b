#include "core/validator/validator_owner.h"

#include "core/platform/platform.h"
#include "core/validator/http.h"
#include "core/validator/validator_control.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace zemtal {

namespace {

bool isOurs(const QString &executable, const QString &ourExecutable) {
    if (executable.isEmpty())
        return false;
    const QStringList &standIns = ownedValidatorStandIns();
    return platform::sameFile(executable, ourExecutable) ||
           std::any_of(standIns.cbegin(), standIns.cend(), [&](const QString &standIn) {
               return platform::sameFile(executable, standIn);
           });
}

// The work directory of the validator that answers: the folder of the nearest program named as
// the validator (a validator may hand its port to a child), or else of the listener.
QString foreignFolder(const QStringList &executables) {
    const QString validatorName = platform::validatorExecutableName();
    for (const QString &executable : executables) {
        const QFileInfo program(executable);
        if (program.fileName().compare(validatorName, Qt::CaseInsensitive) == 0)
            return program.absolutePath();
    }
    return QFileInfo(executables.constFirst()).absolutePath();
}

} // namespace

QStringList &ownedValidatorStandIns() {
    static QStringList standIns;
    return standIns;
}

ValidatorOwner judgeOwner(const platform::PortListener &listener, const QString &ourExecutable) {
    using Kind = ValidatorOwner::Kind;
    if (listener.none)
        return {Kind::Nobody, {}};
    const QStringList &chain = listener.executables;
    if (std::any_of(chain.cbegin(), chain.cend(),
                    [&](const QString &executable) { return isOurs(executable, ourExecutable); }))
        return {Kind::Ours, {}};
    if (chain.isEmpty() || chain.constFirst().isEmpty())
        return {Kind::Unknown, listener.why};
    return {Kind::Foreign, foreignFolder(chain)};
}

ValidatorOwner findValidatorOwner() {
    const int port = QUrl(validatorBaseUrl()).port(80);
    return judgeOwner(platform::findPortListener(std::uint16_t(port)), getServerExecutablePath());
}

} // namespace zemtal
