#pragma once

#include "core/devices/known_reachability.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QTimer;

namespace zemtal {

// Whether one device answers ping, checked now and then every period while it is watched.
// Checks are not serialised: a ping lasts seconds, and each answer overwrites the last. Only
// their starts take turns across all watches (a page full of devices would start every ping
// in one pass of the event loop; one start per pass keeps the window drawing meanwhile).
class ReachabilityWatch : public QObject {
    Q_OBJECT
public:
    explicit ReachabilityWatch(QString address, QObject *parent = nullptr);

    // Checks at once, then every period; a second call does nothing.
    void start();
    // The time between two checks; a change made while checks run restarts the wait for the
    // next one.
    void setPeriod(std::chrono::milliseconds period);

    // What the program last learnt of the device, by this watch or another: nothing until a
    // check of its address has answered.
    std::optional<KnownReachability> lastKnown() const;
    // The device answered the last check known of it.
    bool isReachable() const;
    // This watch's own first check has answered: until then, what is known may be old.
    bool confirmed() const { return _confirmed; }

signals:
    // After every check of this watch that answered, changed or not.
    void checked(bool reachable);
    // A check of the same address, by any watch, answered for the first time or otherwise
    // than before.
    void lastKnownChanged();

private:
    void check();

    QString _address;
    bool _confirmed = false;
    std::chrono::milliseconds _period = std::chrono::seconds(10);
    QTimer *_timer = nullptr; // absent until started
};

} // namespace zemtal
