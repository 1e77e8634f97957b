#pragma once

// A sync.json that could not be decoded, met by a journal operation and mended at once: the
// damaged file kept aside, never overwritten, and the whole changes before the damage stored as
// the journal, so they stay pending. Kept for the program's life, for the pages to tell.

#include <QObject>
#include <QString>

#include <optional>

namespace zemtal {

struct JournalRecovery {
    QString keptAs;    // where the damaged file now is
    int recovered = 0; // its changes read back and still pending
};

class JournalRecoveries : public QObject {
    Q_OBJECT
public:
    // The one instance, created on first use. Use only on the UI thread.
    static JournalRecoveries &instance();

    // The latest recovery, if the journal was ever found damaged.
    const std::optional<JournalRecovery> &last() const { return _last; }
    void record(JournalRecovery recovery);

signals:
    void recovered(const zemtal::JournalRecovery &recovery);

private:
    JournalRecoveries() = default;

    std::optional<JournalRecovery> _last;
};

} // namespace zemtal
