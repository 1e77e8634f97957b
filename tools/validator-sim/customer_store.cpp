#include "customer_store.h"

#include "core/support/json_fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zemtal::sim {

namespace {

constexpr qsizetype longestId = 200;

void writeWhole(const QString &path, const QByteArray &content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw StoreError("cannot create the folder of " + path.toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw StoreError("cannot write " + path.toStdString() + ": " +
                         file.errorString().toStdString());
}

// The decoded file, or nothing when it does not exist.
std::optional<nlohmann::json> readJsonFile(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError("cannot read " + path.toStdString() + ": " +
                         file.errorString().toStdString());
    const QByteArray text = file.readAll();
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception &error) {
        throw StoreError(path.toStdString() + " is damaged: " + error.what());
    }
}

QList<User> customersOf(const nlohmann::json &array) {
    QList<User> users;
    for (const auto &element : array.get_ref<const nlohmann::json::array_t &>())
        users.append(User::fromJson(element));
    return users;
}

} // namespace

nlohmann::ordered_json customersJson(const QList<User> &users) {
    auto array = nlohmann::ordered_json::array();
    for (const User &user : users)
        array.push_back(user.toJson());
    return array;
}

bool isSafeCustomerId(const QString &id) {
    if (id.isEmpty() || id.size() > longestId || id.contains(QStringLiteral("..")))
        return false;
    return std::none_of(id.begin(), id.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
               c.category() == QChar::Other_Control;
    });
}

CustomerStore::CustomerStore(QString workDirectory)
    : _workDirectory(std::move(workDirectory)) {}

QString CustomerStore::customersPath() const {
    return _workDirectory + QStringLiteral("/validator-sim/customers.json");
}

QString CustomerStore::terminalsPath() const {
    return _workDirectory + QStringLiteral("/validator-sim/terminals.json");
}

QString CustomerStore::imagesDirectory() const {
    return _workDirectory + QStringLiteral("/hikvision/images");
}

QString CustomerStore::photoPath(const QString &id) const {
    return imagesDirectory() + QLatin1Char('/') + id + QStringLiteral(".jpg");
}

void CustomerStore::load() {
    _listingJson.clear();
    const auto customers = readJsonFile(customersPath());
    const auto terminals = readJsonFile(terminalsPath());
    try {
        if (customers) {
            for (const User &user : customersOf(*customers)) {
                if (!_ids.contains(user.id)) {
                    _customers.append(user);
                    _ids.insert(user.id);
                }
            }
        }
        if (terminals) {
            for (const auto &set : terminals->get_ref<const nlohmann::json::array_t &>())
                _terminalSets[json_fields::requireInteger(set, "terminalId")] =
                    customersOf(set.at("customers"));
        }
    } catch (const nlohmann::json::exception &error) {
        throw StoreError(std::string("a state file of the stand-in is damaged: ") + error.what());
    }
}

void CustomerStore::commitCustomers(QList<User> customers, QSet<QString> ids) {
    writeWhole(customersPath(), QByteArray::fromStdString(customersJson(customers).dump(1)));
    _customers = std::move(customers);
    _ids = std::move(ids);
    _listingJson.clear();
}

const QByteArray &CustomerStore::listingJson() const {
    if (_listingJson.isEmpty())
        _listingJson = QByteArray::fromStdString(customersJson(_customers).dump());
    return _listingJson;
}

void CustomerStore::commitTerminalSets(QMap<std::int64_t, QList<User>> sets) {
    if (_terminalSetsInMemory) {
        _terminalSets = std::move(sets);
        return;
    }
    auto array = nlohmann::ordered_json::array();
    for (auto set = sets.cbegin(); set != sets.cend(); ++set)
        array.push_back({{"terminalId", set.key()}, {"customers", customersJson(set.value())}});
    writeWhole(terminalsPath(), QByteArray::fromStdString(array.dump(1)));
    _terminalSets = std::move(sets);
}

void CustomerStore::addCustomers(const QList<User> &users) {
    QList<User> next = _customers;
    QSet<QString> ids = _ids;
    for (const User &user : users) {
        if (ids.contains(user.id))
            continue;
        next.append(user);
        ids.insert(user.id);
    }
    commitCustomers(std::move(next), std::move(ids));
}

void CustomerStore::addCustomer(const User &user, const QByteArray &photo) {
    if (!isSafeCustomerId(user.id) || _ids.contains(user.id))
        throw StoreError("customer id not usable: " + user.id.toStdString());
    writeWhole(photoPath(user.id), photo);
    try {
        addCustomers({user});
    } catch (const StoreError &) {
        QFile::remove(photoPath(user.id));
        throw;
    }
}

bool CustomerStore::removeCustomer(const QString &id) {
    if (!_ids.contains(id))
        return false;
    QList<User> next = _customers;
    next.removeIf([&id](const User &user) { return user.id == id; });
    QSet<QString> ids = _ids;
    ids.remove(id);
    commitCustomers(std::move(next), std::move(ids));
    QFile::remove(photoPath(id));
    return true;
}

QList<User> CustomerStore::terminalCustomers(std::int64_t terminalId) const {
    return _terminalSets.value(terminalId);
}

bool CustomerStore::terminalHolds(std::int64_t terminalId, const QString &customerId) const {
    const QList<User> members = _terminalSets.value(terminalId);
    return std::any_of(members.begin(), members.end(),
                       [&customerId](const User &member) { return member.id == customerId; });
}

void CustomerStore::addToTerminal(std::int64_t terminalId, const User &user) {
    auto sets = _terminalSets;
    auto &members = sets[terminalId];
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&user](const User &member) { return member.id == user.id; });
    if (found != members.end())
        found->name = user.name;
    else
        members.append(user);
    commitTerminalSets(std::move(sets));
}

void CustomerStore::removeFromTerminal(std::int64_t terminalId, const QString &customerId) {
    auto sets = _terminalSets;
    sets[terminalId].removeIf(
        [&customerId](const User &member) { return member.id == customerId; });
    commitTerminalSets(std::move(sets));
}

} // namespace zemtal::sim
