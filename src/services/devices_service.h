#pragma once

// The terminals and door controllers of the validator's configuration file.
// These reads catch nothing: a file that exists but cannot be read or decoded makes the
// task throw (DeviceConfigError, nlohmann::json errors, FileSystemError); callers decide.

#include "types/device.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QList>

#include <stdexcept>

namespace zemtal {

class DeviceConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString getConfigFilePath();

// The devices listed under `key` in the text of a configuration file, in file order; empty
// when the member is missing or null. Throws as the reads below do.
QList<Device> decodeDevices(QByteArrayView text, const char *key);

// The reads below read and decode the file on a pool thread, so the window goes on meanwhile;
// a file over a few megabytes is refused as unreadable.
// The "hikvisionDevices" of config.json in file order; empty when there is no file.
QCoro::Task<QList<Device>> getAllHikvisions();
// The same, but a missing file throws DeviceConfigError: for a caller to whom "no file" must
// not read as "no terminals", since the file may be missing only while it is being replaced.
QCoro::Task<QList<Device>> getConfiguredHikvisions();
// The "doors" of config.json in file order; empty when there is no file.
QCoro::Task<QList<Device>> getAllDoors();

} // namespace zemtal
