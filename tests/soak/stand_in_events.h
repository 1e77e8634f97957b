#pragma once

// The stand-in's event log (its --event-log), read as it grows: the faults it injected, by
// kind, and the changes each terminal received, checked for order as they are read. Only
// what the checks need is kept, so a long run holds little.

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zemtal::soak {

class StandInEvents {
public:
    explicit StandInEvents(QString path);

    // Reads the lines written since the last call; a line still being written waits for
    // the next.
    void readNew();

    // Faults injected so far, by kind ("late", "error", ...).
    const QMap<QString, int> &faults() const { return _faults; }
    // "terminal <id>: <customer id>" for every addition a terminal received after it had
    // received the same customer's deletion. The soak never adds an id again once it
    // asked to delete it, so none of that is ever right.
    const QStringList &outOfOrder() const { return _outOfOrder; }
    // Lines that were no event: pieces left by a killed stand-in.
    int unreadableLines() const { return _unreadable; }

private:
    void readLine(const QByteArray &line);

    QString _path;
    qint64 _offset = 0;
    QByteArray _partial;
    QMap<QString, int> _faults;
    QHash<std::int64_t, QSet<QString>> _deletedOnTerminal;
    QStringList _outOfOrder;
    int _unreadable = 0;
};

} // namespace zemtal::soak
