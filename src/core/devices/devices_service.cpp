#include "core/devices/devices_service.h"

#include "core/support/bounded_file.h"
#include "core/support/console_report.h"
#include "core/support/directory_utils.h"
#include "core/support/json_reader.h"
#include "core/support/off_thread.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace zemtal {

namespace {

using Kind = DeviceReadFailure::Kind;

// The validator's configuration lists a gym's devices: a few kilobytes. A file thousands of
// times that size is not one, and reading it would hold memory and time for nothing.
constexpr qint64 maxConfigBytes = 4LL * 1024 * 1024;

const char *keyOf(DeviceList list) {
    return list == DeviceList::Terminals ? "hikvisionDevices" : "doors";
}

Unexpected<DeviceReadFailure> failure(Kind kind, const QString &reason) {
    return unexpected(DeviceReadFailure{kind, reason});
}

// Blocking: read on a pool thread.
DeviceRead readFile(const QString &path, DeviceList list) {
    if (!QFileInfo::exists(path))
        return failure(Kind::NoFile, QStringLiteral("Cannot read %1: no such file").arg(path));
    QByteArray text;
    try {
        text = readBoundedFile(path, maxConfigBytes);
    } catch (...) {
        return failure(Kind::Unreadable, QStringLiteral("Cannot read ") + currentExceptionText());
    }
    return decodeDevices(text, list);
}

// A missing file or list lists no device.
DeviceRead absentAsEmpty(DeviceRead read) {
    if (!read && read.error().kind == Kind::NoList)
        return QList<Device>{};
    return noFileAsEmpty(std::move(read));
}

} // namespace

DeviceRead noFileAsEmpty(DeviceRead read) {
    if (!read && read.error().kind == Kind::NoFile)
        return QList<Device>{};
    return read;
}

DeviceRead decodeDevices(QByteArrayView text, DeviceList list) {
    const std::string key = keyOf(list);
    try {
        const auto config = parseJson(text);
        if (!config.is_object())
            return failure(Kind::Unreadable, QStringLiteral("config.json does not hold a JSON "
                                                            "object"));
        const auto member = config.find(key);
        if (member == config.end() || member->is_null())
            return failure(
                Kind::NoList,
                QStringLiteral("config.json has no \"%1\" list").arg(QString::fromStdString(key)));
        if (!member->is_array())
            return failure(
                Kind::NotAList,
                QStringLiteral("\"%1\" is not an array").arg(QString::fromStdString(key)));
        QList<Device> devices;
        devices.reserve(static_cast<qsizetype>(member->size()));
        for (const auto &element : *member)
            devices.append(Device::fromJson(element));
        return devices;
    } catch (...) {
        return failure(Kind::Unreadable, currentExceptionText());
    }
}

QString getConfigFilePath() {
    return joinPath(getWorkDirectoryPath(), QStringLiteral("config.json"));
}

QCoro::Task<DeviceRead> readDevices(DeviceList list) {
    try {
        const auto read = [path = getConfigFilePath(), list] { return readFile(path, list); };
        co_return co_await runOffThread(read);
    } catch (...) {
        co_return failure(Kind::Unreadable, currentExceptionText());
    }
}

namespace {

QCoro::Task<DeviceRead> readAbsentAsEmpty(DeviceList list) {
    DeviceRead read = co_await readDevices(list);
    co_return absentAsEmpty(std::move(read));
}

} // namespace

QCoro::Task<DeviceRead> getAllHikvisions() {
    return readAbsentAsEmpty(DeviceList::Terminals);
}

QCoro::Task<DeviceRead> getAllDoors() {
    return readAbsentAsEmpty(DeviceList::Doors);
}

QCoro::Task<DeviceRead> readDevicesToShow(DeviceList list) {
    // Named first: GCC 12 mishandles a co_await in a conditional expression.
    QCoro::Task<DeviceRead> reading =
        list == DeviceList::Terminals ? getAllHikvisions() : getAllDoors();
    DeviceRead read = co_await std::move(reading);
    if (!read)
        reportFailure(QStringLiteral("Error reading device configuration"), {read.error().reason});
    co_return read;
}

} // namespace zemtal
