#pragma once

#include "gui/kit/toast.h"

#include <QList>
#include <QObject>
#include <QString>

namespace zemtal::test {

// Records every notification shown while it lives, in order.
class ToastRecorder : public QObject {
    Q_OBJECT
public:
    struct Entry {
        ToastKind kind;
        QString message;
        bool operator==(const Entry &) const = default;
    };

    ToastRecorder();

    const QList<Entry> &entries() const { return _entries; }
    QStringList messages() const;
    void clear() { _entries.clear(); }

private:
    QList<Entry> _entries;
};

// Readable names in failure messages of QCOMPARE.
inline ToastRecorder::Entry ordinary(const QString &message) {
    return {ToastKind::Ordinary, message};
}
inline ToastRecorder::Entry error(const QString &message) {
    return {ToastKind::Error, message};
}

char *toString(const ToastRecorder::Entry &entry);

} // namespace zemtal::test
