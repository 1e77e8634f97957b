#include "toast_recorder.h"

#include <QTest>

namespace zemtal::test {

ToastRecorder::ToastRecorder() {
    connect(&toastEvents(), &ToastEvents::shown, this,
            [this](ToastKind kind, const QString &message) {
                _entries.append({kind, message});
            });
}

QStringList ToastRecorder::messages() const {
    QStringList result;
    for (const auto &entry : _entries)
        result.append(entry.message);
    return result;
}

char *toString(const ToastRecorder::Entry &entry) {
    const QString text = (entry.kind == zemtal::ToastKind::Error ? QStringLiteral("error: ")
                                                                 : QStringLiteral("ordinary: ")) +
                         entry.message;
    return qstrdup(text.toUtf8().constData());
}

} // namespace zemtal::test
