#pragma once

// The terminals and door controllers of the validator's configuration file.

#include "core/devices/device.h"
#include "core/support/expected.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace zemtal {

// Why config.json gave no list of devices under a key.
struct DeviceReadFailure {
    enum class Kind {
        // There is no config.json: perhaps only for a moment, while it is saved by delete and
        // rename.
        NoFile,
        NoList,     // the file's member is missing or null
        NotAList,   // the file's member is present but no array
        Unreadable, // the file can't be read, holds no JSON object, or lists a malformed device
    };
    Kind kind = Kind::Unreadable;
    QString reason; // for the console

    // The file lists nothing under the key: a list lost in an edit, which a synchronisation
    // must not read as a gym without devices.
    bool listsNothing() const { return kind == Kind::NoList || kind == Kind::NotAList; }
};

using DeviceRead = Expected<QList<Device>, DeviceReadFailure>;

// The lists config.json holds.
enum class DeviceList {
    Terminals, // "hikvisionDevices"
    Doors,     // "doors"
};

QString getConfigFilePath();

// The devices listed in the text of a configuration file, in file order, or why there are
// none (never NoFile).
DeviceRead decodeDevices(QByteArrayView text, DeviceList list);

// The one read of config.json, which the operations below adapt: the list in file order, or why
// there is none. The file is read and decoded on a pool thread, so the window goes on
// meanwhile; a file over a few megabytes is refused as unreadable.
QCoro::Task<DeviceRead> readDevices(DeviceList list);

// The read with a missing file as no devices: for a caller whom a file missing for a moment
// can't mislead.
DeviceRead noFileAsEmpty(DeviceRead read);

// The "hikvisionDevices" of config.json in file order; empty when there is no file, or the
// member is missing or null. Any other failure is carried, unreported: callers decide.
QCoro::Task<DeviceRead> getAllHikvisions();
// The same for the "doors".
QCoro::Task<DeviceRead> getAllDoors();

// What a device panel shows: the list of getAllHikvisions or getAllDoors, a failure written to
// the console ("Error reading device configuration", then why).
QCoro::Task<DeviceRead> readDevicesToShow(DeviceList list);

} // namespace zemtal
