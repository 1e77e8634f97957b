#pragma once

#include <QObject>

namespace zemtal {

// Tells whoever shows the journal that it changed on disk, so no page or tile goes on showing a
// journal that no longer is. Use only on the UI thread.
class JournalEvents : public QObject {
    Q_OBJECT
public:
    static JournalEvents &instance();

signals:
    // sync.json was replaced by a new journal.
    void journalStored();

private:
    JournalEvents() = default;
};

} // namespace zemtal
