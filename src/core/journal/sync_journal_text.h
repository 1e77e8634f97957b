#pragma once

#include "core/journal/sync_register.h"

#include <QByteArray>
#include <QList>

#include <stdexcept>

namespace zemtal {

// A journal text that departs from the format somewhere: the registers whole before the first
// departure, in order. Nothing after it is trusted.
class DamagedJournalText : public std::runtime_error {
public:
    DamagedJournalText(const std::string &why, QList<SyncRegister> wholeBefore)
        : std::runtime_error(why)
        , wholeBefore(std::move(wholeBefore)) {}

    QList<SyncRegister> wholeBefore;
};

// Turns the journal's text into registers and back. Decoding and encoding the whole
// journal is the costly part of every journal operation, while each operation changes at
// most its first or last register; so the last text seen is kept with its registers and
// the position of each register's text in it:
// - decoding text identical, byte for byte, to that text gives its registers again;
//   any other text is decoded in full;
// - encoding re-encodes only the registers that differ from it and copies the rest.
// The results are exactly those of decoding and encoding in full.
class SyncJournalText {
public:
    // The registers of a journal text, in order. Throws DamagedJournalText on any departure
    // from the format.
    QList<SyncRegister> decode(const QByteArray &text);
    // The compact JSON array of the registers' objects, in order.
    QByteArray encode(const QList<SyncRegister> &registers);

private:
    void forget();

    QByteArray _text;
    QList<SyncRegister> _registers;
    // Where each register's text ends in _text; known only for texts encoded here.
    QList<qsizetype> _ends;
    bool _endsKnown = false;
};

} // namespace zemtal
