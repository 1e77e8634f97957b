#pragma once

#include <QObject>

namespace zemtal {

// How the one who started a long request gives it up: the request is aborted at once, and
// whatever it would have brought is dropped.
class RequestCancel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel();
    bool isCancelled() const { return _cancelled; }

signals:
    void cancelled();

private:
    bool _cancelled = false;
};

} // namespace zemtal
