#pragma once

#include "core/journal/journal_recovery.h"

#include <QLabel>

namespace zemtal {

// "El archivo de sincronización estaba dañado: se guardó aparte como … y se recuperaron 3
// cambios, que siguen pendientes. …"
QString describeJournalRecovery(const JournalRecovery &recovery);
// The same in short, for a notification bar: "El archivo de sincronización estaba dañado; se
// recuperaron 3 cambios. Los detalles, en «Sincronizar»."
QString journalRecoveryToast(const JournalRecovery &recovery);

// Shown, in red, once the journal was found damaged and mended while the panel runs: the staff
// must know that changes after the damage may be missing, and where the damaged file is.
class JournalDamageNotice : public QLabel {
    Q_OBJECT
public:
    explicit JournalDamageNotice(QWidget *parent = nullptr);

private:
    void show(const std::optional<JournalRecovery> &recovery);
};

// Tells of each recovery in a notification bar too, whichever page is shown then. Calls after
// the first change nothing.
void announceJournalRecoveries();

} // namespace zemtal
