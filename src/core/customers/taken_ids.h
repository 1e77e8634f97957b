#pragma once

// The ids the validator's customer list holds, so that a taken id is told while it is typed,
// before anyone stands in front of a camera for it. The addition checks the list again before
// it sends anything: another panel may take an id meanwhile.

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

namespace zemtal {

class TakenIds {
public:
    // Reads the list (the ids gathered off the window's thread). Nothing when it can't be read:
    // the console says why.
    static QCoro::Task<std::optional<TakenIds>> read();

    bool holds(const QString &id) const { return _ids.contains(id); }
    // An id this panel has just given a customer.
    void add(const QString &id) { _ids.insert(id); }

private:
    QSet<QString> _ids;
};

} // namespace zemtal
