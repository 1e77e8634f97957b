#include "config_faults.h"

#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace zemtal::soak {

namespace {

nlohmann::json parsed(const QByteArray &config) {
    return nlohmann::json::parse(config.begin(), config.end());
}

QByteArray withoutTerminal(const QByteArray &config, std::int64_t id) {
    nlohmann::json json = parsed(config);
    nlohmann::json &terminals = json["hikvisionDevices"];
    for (auto terminal = terminals.begin(); terminal != terminals.end(); ++terminal) {
        if ((*terminal)["id"] == id) {
            terminals.erase(terminal);
            break;
        }
    }
    return QByteArray::fromStdString(json.dump());
}

} // namespace

ConfigFaults::ConfigFaults(QString path, QByteArray config, std::int64_t removable)
    : _path(std::move(path))
    , _config(std::move(config))
    , _withoutRemovable(withoutTerminal(_config, removable)) {
    write(_config);
}

ConfigFaults::~ConfigFaults() {
    putTerminalBack();
    restore();
}

QByteArray ConfigFaults::current() const {
    return _terminalOut ? _withoutRemovable : _config;
}

bool ConfigFaults::write(const QByteArray &content) const {
    // Whole or not at all: a reader never meets half a file, only the faults meant.
    QSaveFile file(_path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.commit();
}

void ConfigFaults::takeAway() {
    if (_faulty || !QFile::remove(_path))
        return;
    _faulty = true;
    ++_absences;
}

void ConfigFaults::nullTerminals() {
    if (_faulty)
        return;
    nlohmann::json config = parsed(current());
    config["hikvisionDevices"] = nullptr;
    if (!write(QByteArray::fromStdString(config.dump())))
        return;
    _faulty = true;
    ++_nulls;
}

void ConfigFaults::restore() {
    if (_faulty && write(current()))
        _faulty = false;
}

void ConfigFaults::takeTerminalOut() {
    if (_terminalOut)
        return;
    _terminalOut = true;
    ++_terminalOuts;
    // A moment's fault on now writes the list without it when it ends.
    if (!_faulty)
        write(current());
}

void ConfigFaults::putTerminalBack() {
    if (!_terminalOut)
        return;
    _terminalOut = false;
    if (!_faulty)
        write(current());
}

} // namespace zemtal::soak
