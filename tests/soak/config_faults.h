#pragma once

// config.json's faults: for a moment, the file away (being saved by delete and rename) or there
// with its terminals null; for tens of seconds, one terminal taken out of its list (away for
// repair) and put back. A moment's fault may come while the terminal is out.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace zemtal::soak {

class ConfigFaults {
public:
    // The configuration the faults take away; written now. `removable`: the id of the terminal
    // that takeTerminalOut() takes out of its list.
    ConfigFaults(QString path, QByteArray config, std::int64_t removable);
    ~ConfigFaults();
    ConfigFaults(const ConfigFaults &) = delete;
    ConfigFaults &operator=(const ConfigFaults &) = delete;

    // Each does nothing while a moment's fault is on.
    void takeAway();
    void nullTerminals();
    // Ends a moment's fault.
    void restore();
    // Does nothing while the terminal is out.
    void takeTerminalOut();
    void putTerminalBack();

    int absences() const { return _absences; }
    int nulls() const { return _nulls; }
    int terminalOuts() const { return _terminalOuts; }

private:
    // The configuration as it stands without a moment's fault.
    QByteArray current() const;
    bool write(const QByteArray &content) const;

    QString _path;
    QByteArray _config;
    QByteArray _withoutRemovable;
    bool _faulty = false;
    bool _terminalOut = false;
    int _absences = 0;
    int _nulls = 0;
    int _terminalOuts = 0;
};

} // namespace zemtal::soak
