#pragma once

// What the panel said of every customer change the soak asked for, and the changes lost
// that the final customer sets reveal.

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zemtal::soak {

enum class ChangeKind { Add, Delete };

enum class Outcome {
    Done,          // "Cliente agregado" / "Cliente eliminado"
    Failed,        // the panel said it failed
    AlreadyExists, // an addition refused for a taken id
    Unconfirmed,   // "No se pudo confirmar el cambio; revise la lista de clientes"
    NoOutcome,     // the panel showed none in time
    NotTried,      // the soak could not get as far as asking (no terminal to capture on, ...)
};

struct Loss {
    QString customerId;
    QString what;
};

class ChangeLedger {
public:
    void record(ChangeKind kind, const QString &customerId, Outcome outcome);
    int count(ChangeKind kind, Outcome outcome) const { return _counts.value({kind, outcome}); }
    int unconfirmed() const { return int(_unconfirmed.size()); }

    // Every customer whose sets disagree once everything was healed and synchronised: a
    // terminal that lacks a customer of the validator or keeps one it no longer has, or a
    // change reported done that did not stay done. Customers whose change went unconfirmed
    // are left out: the staff were told to look.
    QList<Loss> losses(const QSet<QString> &validator,
                       const QMap<std::int64_t, QSet<QString>> &terminals) const;

private:
    QMap<std::pair<ChangeKind, Outcome>, int> _counts;
    QSet<QString> _reportedAdded;
    QSet<QString> _reportedDeleted;
    QSet<QString> _deletionAsked;
    QSet<QString> _unconfirmed;
    // What the panel said of each customer's changes, in order, for the report of a loss.
    QHash<QString, QStringList> _said;
};

} // namespace zemtal::soak
