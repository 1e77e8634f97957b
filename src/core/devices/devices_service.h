#pragma once

// The terminals and door controllers of the validator's configuration file.
// These reads catch nothing: a file that exists but cannot be read or decoded makes the
// task throw (DeviceConfigError, nlohmann::json errors, FileSystemError); callers decide.

#include "core/devices/device.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QList>

#include <stdexcept>

namespace zemtal {

class DeviceConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file holds no list under the key: the member is no array, or it is missing or null where
// a list is required.
class DeviceListError : public DeviceConfigError {
public:
    using DeviceConfigError::DeviceConfigError;
};

// How a list's absence reads.
enum class AbsentList {
    ReadsEmpty, // a missing or null member lists no device
    Throws,     // only an array lists devices: anything else throws DeviceListError
};

// How a missing config.json reads.
enum class MissingConfig {
    ReadsEmpty,
    // Throws DeviceConfigError: for a caller to whom "no file" must not read as "no devices",
    // since the file may be missing only while it is being replaced.
    Throws,
};

QString getConfigFilePath();

// The devices listed under `key` in the text of a configuration file, in file order. A member
// that is no array throws; a missing or null one reads as `absent` says. Throws as the reads
// below do.
QList<Device> decodeDevices(QByteArrayView text, const char *key,
                            AbsentList absent = AbsentList::ReadsEmpty);

// The reads below read and decode the file on a pool thread, so the window goes on meanwhile;
// a file over a few megabytes is refused as unreadable.
// The "hikvisionDevices" of config.json in file order; empty when there is no file or no list.
QCoro::Task<QList<Device>> getAllHikvisions();
// The same for a synchronisation run, which removes from the journal what every terminal has
// signed: a list lost in an edit (missing, null, of another type) is no gym without terminals,
// so only an array counts and anything else throws DeviceListError; a missing file reads as
// `missing` says.
QCoro::Task<QList<Device>> getListedTerminals(MissingConfig missing);
// The "doors" of config.json in file order; empty when there is no file.
QCoro::Task<QList<Device>> getAllDoors();

} // namespace zemtal
