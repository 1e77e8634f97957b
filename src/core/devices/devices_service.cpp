#include "core/devices/devices_service.h"

#include "core/support/bounded_file.h"
#include "core/support/directory_utils.h"
#include "core/support/json_reader.h"
#include "core/support/off_thread.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace zemtal {

namespace {

// The validator's configuration lists a gym's devices: a few kilobytes. A file thousands of
// times that size is not one, and reading it would hold memory and time for nothing.
constexpr qint64 maxConfigBytes = 4LL * 1024 * 1024;

// Blocking: read on a pool thread.
QList<Device> readDevices(const QString &path, const char *key, MissingConfig missing,
                          AbsentList absent) {
    if (!QFileInfo::exists(path)) {
        if (missing == MissingConfig::Throws)
            throw DeviceConfigError("Cannot read " + path.toStdString() + ": no such file");
        return {};
    }
    QByteArray text;
    try {
        text = readBoundedFile(path, maxConfigBytes);
    } catch (const std::runtime_error &error) {
        throw DeviceConfigError(std::string("Cannot read ") + error.what());
    }
    return decodeDevices(text, key, absent);
}

QCoro::Task<QList<Device>> readDevicesOffThread(const char *key,
                                                MissingConfig missing = MissingConfig::ReadsEmpty,
                                                AbsentList absent = AbsentList::ReadsEmpty) {
    const auto read = [path = getConfigFilePath(), key, missing, absent] {
        return readDevices(path, key, missing, absent);
    };
    co_return co_await runOffThread(read);
}

} // namespace

QList<Device> decodeDevices(QByteArrayView text, const char *key, AbsentList absent) {
    const auto config = parseJson(text);
    if (!config.is_object())
        throw DeviceConfigError("config.json does not hold a JSON object");
    const auto member = config.find(key);
    if (member == config.end() || member->is_null()) {
        if (absent == AbsentList::ReadsEmpty)
            return {};
        throw DeviceListError(std::string("config.json has no \"") + key + "\" list");
    }
    if (!member->is_array())
        throw DeviceListError(std::string("\"") + key + "\" is not an array");
    QList<Device> devices;
    devices.reserve(static_cast<qsizetype>(member->size()));
    for (const auto &element : *member)
        devices.append(Device::fromJson(element));
    return devices;
}

QString getConfigFilePath() {
    return joinPath(getWorkDirectoryPath(), QStringLiteral("config.json"));
}

QCoro::Task<QList<Device>> getAllHikvisions() {
    return readDevicesOffThread("hikvisionDevices");
}

QCoro::Task<QList<Device>> getListedTerminals(MissingConfig missing) {
    return readDevicesOffThread("hikvisionDevices", missing, AbsentList::Throws);
}

QCoro::Task<QList<Device>> getAllDoors() {
    return readDevicesOffThread("doors");
}

} // namespace zemtal
