#pragma once

#include "core/journal/sync_register.h"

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
    // A customer change the validator made entered the journal (after journalStored()).
    void changeJournalled(const zemtal::SyncRegister &change);

private:
    JournalEvents() = default;
};

} // namespace zemtal
