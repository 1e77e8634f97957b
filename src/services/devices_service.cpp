#include "services/devices_service.h"

#include "types/json_reader.h"
#include "utils/directory_utils.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace zemtal {

namespace {

QList<Device> readDevices(const char *key) {
    const QString path = getConfigFilePath();
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DeviceConfigError("Cannot read " + path.toStdString() + ": " +
                                file.errorString().toStdString());
    const QByteArray text = file.readAll();
    const auto config = parseJson(text);
    if (!config.is_object())
        throw DeviceConfigError("config.json does not hold a JSON object");
    const auto member = config.find(key);
    if (member == config.end() || member->is_null())
        return {};
    if (!member->is_array())
        throw DeviceConfigError(std::string("\"") + key + "\" is not an array");
    QList<Device> devices;
    devices.reserve(static_cast<qsizetype>(member->size()));
    for (const auto &element : *member)
        devices.append(Device::fromJson(element));
    return devices;
}

} // namespace

QString getConfigFilePath() {
    return joinPath(getWorkDirectoryPath(), QStringLiteral("config.json"));
}

QCoro::Task<QList<Device>> getAllHikvisions() {
    co_return readDevices("hikvisionDevices");
}

QCoro::Task<QList<Device>> getAllDoors() {
    co_return readDevices("doors");
}

} // namespace zemtal
