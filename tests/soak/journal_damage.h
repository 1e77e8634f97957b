#pragma once

// sync.json damaged as a copy cut short or a hand edit leaves it: its closing bracket cut off.
// The supervisor does it under the journal's own lock, so that no panel's journal operation is
// under way (one reads and writes the file whole under that lock), and the file is replaced
// whole. Only the bracket goes: every change in the file stays whole, so the panel's mending
// (which keeps every whole change before the damage) loses none, and the soak's check of lost
// changes stays as strict as without this fault.

#include <QString>

namespace zemtal::soak {

class JournalDamage {
public:
    explicit JournalDamage(QString journalPath);

    // Cuts the closing bracket off. Does nothing while a panel holds the journal's lock, while
    // there is no journal, or while it is damaged already (not yet mended).
    void damage();

    int damages() const { return _damages; }
    // Damaged journals the panels kept aside, as they mended them.
    int keptAside() const;

private:
    QString _path;
    int _damages = 0;
};

} // namespace zemtal::soak
