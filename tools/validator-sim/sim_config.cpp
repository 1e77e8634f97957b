#include "sim_config.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace zemtal::sim {

namespace {

const QString defaultGymUrl = QStringLiteral("https://demo-gym.zemtal.com/");

QList<Device> devicesOf(const nlohmann::json &config, const char *key) {
    QList<Device> devices;
    const auto member = config.find(key);
    if (member == config.end() || member->is_null())
        return devices;
    for (const auto &element : member->get_ref<const nlohmann::json::array_t &>())
        devices.append(Device::fromJson(element));
    return devices;
}

} // namespace

std::optional<Device> SimConfig::terminal(std::int64_t id) const {
    for (const Device &device : terminals)
        if (device.id == id)
            return device;
    return std::nullopt;
}

SimConfig readSimConfig(const QString &workDirectory) {
    SimConfig result;
    result.gymUrl = defaultGymUrl;
    QFile file(workDirectory + QStringLiteral("/config.json"));
    if (!file.exists()) {
        result.problem = QStringLiteral("config.json not found: no terminals");
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = QStringLiteral("config.json cannot be read: ") + file.errorString();
        return result;
    }
    try {
        const QByteArray text = file.readAll();
        const auto config = nlohmann::json::parse(text.begin(), text.end());
        if (!config.is_object())
            throw std::runtime_error("not a JSON object");
        SimConfig read;
        read.gymUrl = defaultGymUrl;
        if (const auto gym = config.find("gymUrl"); gym != config.end() && gym->is_string())
            read.gymUrl = QString::fromStdString(gym->get<std::string>());
        read.terminals = devicesOf(config, "hikvisionDevices");
        read.doors = devicesOf(config, "doors");
        return read;
    } catch (const std::exception &error) {
        result.problem =
            QStringLiteral("config.json is not usable: ") + QString::fromUtf8(error.what());
        return result;
    }
}

} // namespace zemtal::sim
