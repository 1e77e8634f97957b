#pragma once

// Whose validator answers on this PC. The port belongs to the whole PC, the work directory to
// each Windows account: another account's validator must never be taken for this panel's,
// or the panel would change that account's customers and journal them where no panel sends
// them.

#include "core/platform/port_listener.h"

#include <QString>
#include <QStringList>

namespace zemtal {

struct ValidatorOwner {
    enum class Kind {
        Ours,    // it, or a program it descends from, is this work directory's validator
        Foreign, // another program: another work directory's validator, as a rule
        Unknown, // it can't be told (the listener can't be read): counted as ours, and logged
        Nobody,  // nothing listens on the validator's port
    };
    Kind kind = Kind::Unknown;
    // Foreign: the folder of the validator that answers (of the listener, when none of its
    // programs bears the validator's name). Unknown: why.
    QString detail;
};

// Judges a listener against this panel's validator executable, and the programs that count as
// it besides (ownedValidatorStandIns()).
ValidatorOwner judgeOwner(const platform::PortListener &listener, const QString &ourExecutable);

// Who listens on the validator's port now, judged against the work directory's executable.
ValidatorOwner findValidatorOwner();

// Programs that count as this panel's validator beside the work directory's executable: the
// stand-ins tests run from their build folder. Empty in the panel.
QStringList &ownedValidatorStandIns();

} // namespace zemtal
