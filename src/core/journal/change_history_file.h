#pragma once

// The change history's file, hikvision/history.jsonl: one JSON object a line, only ever
// appended to, and turned over at a bound keeping one older file (history.jsonl.1). Reading
// gives the last changes and what became of them: a damaged line is skipped and counted, and a
// file of which no line can be read is moved aside, so the history starts afresh. Blocking:
// used from one thread at a time, never the window's.

#include "core/journal/change_history_entries.h"
#include "core/journal/change_history_line.h"
#include "core/support/rotating_log_file.h"

#include <QIODevice>
#include <QList>
#include <QString>

namespace zemtal {

struct HistoryFileBounds {
    qint64 rotateAt = 10LL * 1024 * 1024;
    qsizetype changesKept = 500;
};

struct HistoryRead {
    HistoryEntries entries;
    int damagedLines = 0;
    QString keptAside = {};  // where a file that held no readable line went; empty when none did
    bool unreadable = false; // a file could not be read at all; it was left as it is
};

struct HistoryLineCount {
    int read = 0;
    int damaged = 0;
};
// Applies the history's lines in `text`, in order, each to `entries`; only its last `maxBytes`
// are read. Blank lines are no damage.
HistoryLineCount applyHistoryLines(QIODevice &text, qint64 maxBytes, HistoryEntries &entries);

// hikvision/history.jsonl in the work directory.
QString getHistoryFilePath();

class ChangeHistoryFile {
public:
    explicit ChangeHistoryFile(QString path, HistoryFileBounds bounds = {});

    // The older file, then the file.
    HistoryRead read();
    // Each line whole, in order; false when some could not be written.
    bool append(const QList<ChangeHistoryLine> &lines);

private:
    QString _path;
    HistoryFileBounds _bounds;
    RotatingLogFile _file;
    bool _endsMidLine = false; // the file's last line was cut short (a crash while writing)
};

} // namespace zemtal
