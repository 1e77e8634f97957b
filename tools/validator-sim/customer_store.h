#pragma once

// The stand-in's customers and the customer set of each simulated terminal, kept in
// "validator-sim/customers.json" and "validator-sim/terminals.json" of the work directory
// (each written whole, atomically, after every change; two files so that a terminal's
// change does not rewrite a long customer list), and the customers' photos in
// "hikvision/images/<id>.jpg".

#include "core/customers/user.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>

namespace zemtal::sim {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a customer id can name a photo file: not empty, no path separator, no "..",
// no drive colon, no control character, not absurdly long.
bool isSafeCustomerId(const QString &id);

// [{"id","name"}, ...], as the validator lists customers.
nlohmann::ordered_json customersJson(const QList<User> &users);

class CustomerStore {
public:
    explicit CustomerStore(QString workDirectory);

    // Terminal sets changed from now on are not written to terminals.json.
    void keepTerminalSetsInMemory() { _terminalSetsInMemory = true; }

    // Reads the state files that exist. Throws StoreError when one is damaged: starting
    // over would lose the customers.
    void load();

    const QList<User> &customers() const { return _customers; }
    // The customers as the listing answers them (customersJson, compact), made once per change:
    // a list of hundreds of thousands is served without encoding it again at every request.
    const QByteArray &listingJson() const;
    bool contains(const QString &id) const { return _ids.contains(id); }
    QString photoPath(const QString &id) const;
    QString imagesDirectory() const;

    // Appends customers whose photos are already in place, then saves once.
    void addCustomers(const QList<User> &users);
    // Writes the photo, then adds the customer. The id must be safe and free.
    void addCustomer(const User &user, const QByteArray &photo);
    // Removes the customer and its photo; false when the id is unknown.
    bool removeCustomer(const QString &id);

    QList<User> terminalCustomers(std::int64_t terminalId) const;
    bool terminalHolds(std::int64_t terminalId, const QString &customerId) const;
    // Adds (or renames) the customer in the terminal's set.
    void addToTerminal(std::int64_t terminalId, const User &user);
    // Removes the customer from the terminal's set; nothing happens when it is not there.
    void removeFromTerminal(std::int64_t terminalId, const QString &customerId);

private:
    // Each change is written first; the members change only once it is on disk.
    void commitCustomers(QList<User> customers, QSet<QString> ids);
    void commitTerminalSets(QMap<std::int64_t, QList<User>> sets);
    QString customersPath() const;
    QString terminalsPath() const;

    QString _workDirectory;
    QList<User> _customers;
    QSet<QString> _ids;
    QMap<std::int64_t, QList<User>> _terminalSets;
    bool _terminalSetsInMemory = false;
    mutable QByteArray _listingJson; // empty until asked for after a change
};

} // namespace zemtal::sim
