#pragma once

// The record of the customer changes made in this panel and where each has reached: every
// change the journal took (with its time and the account that made it), every change the
// validator turned out not to have made, and then, per terminal, what the runs did with it.
// Kept in hikvision/history.jsonl, written on a thread of its own: the journal never waits
// for it, and a history that can't be written loses only its own lines.

#include "core/customers/unsettled_change.h"
#include "core/journal/change_history_entries.h"
#include "core/journal/change_history_file.h"
#include "core/journal/sync_run.h"
#include "core/journal/terminal_wait.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace zemtal {

// A terminal that still lacks a change after a run, and why.
struct HeldTerminal {
    Device terminal;
    bool refused = false; // with the validator's `status` and `reason`
    int status = 0;
    QString reason = {};
    TerminalWait wait = {}; // when not refused
};

// What a run made of a change, for the staff.
struct ChangeNews {
    enum class Kind {
        Everywhere, // every terminal has it now
        NotYet,     // some terminal still lacks it (said once per change)
    };
    Kind kind = Kind::Everywhere;
    HistoryEntry change;
    QList<HeldTerminal> held = {};
};

class ChangeHistory : public QObject {
    Q_OBJECT
public:
    // The panel's. Use only on the UI thread.
    static ChangeHistory &instance();

    // Follows the journal, the changes awaiting confirmation and the runs from now on.
    explicit ChangeHistory(HistoryFileBounds bounds = {});
    // Waits for the lines still being written.
    ~ChangeHistory() override;

    // Reads the history kept at `path` and goes on writing there; what happens meanwhile is
    // recorded once it has been read. The panel opens one, at getHistoryFilePath(); opening
    // another forgets the first (a test's new work directory).
    void open(QString path);
    // Opens the history at getHistoryFilePath(); without a work directory it writes "The change
    // history has no folder" to the console and keeps none (the journal's failures tell the
    // staff).
    void openInWorkDirectory();
    bool loaded() const { return _loaded; }
    // The last changes, oldest first.
    const HistoryEntries &entries() const { return _entries; }
    // What the reading met: lines skipped as damaged, where a damaged file was kept, and a file
    // that could not be read at all (left as it is; the history goes on after it).
    int damagedLines() const { return _damagedLines; }
    const QString &keptAside() const { return _keptAside; }
    bool unreadable() const { return _unreadable; }

    // The staff have seen that the change was not made.
    void markSeen(const QString &changeId);
    // Blocks until every line given so far is written, or given up on.
    void waitForWritten();

signals:
    void changed();
    // The file has been read, and it held damage (see damagedLines(), keptAside() and
    // unreadable()).
    void damageFound();
    void news(const QList<zemtal::ChangeNews> &news);

private:
    void whenLoaded(std::function<void()> action);
    void recordJournalled(const SyncRegister &change);
    void recordNotMade(const UnsettledChange &change);
    void recordRun(const SyncRunReport &report);
    QList<ChangeNews> newsOf(const SyncRunReport &report,
                             const QHash<qsizetype, QString> &delivered);
    // Applies the lines, then writes them.
    void add(QList<ChangeHistoryLine> lines);
    void write(QList<ChangeHistoryLine> lines);

    const HistoryFileBounds _bounds;
    QThreadPool _writing; // one thread: the read first, then the lines in their order
    std::optional<ChangeHistoryFile> _file; // touched only on that thread
    HistoryEntries _entries;
    quint64 _opened = 0; // the number of the latest open()
    bool _loaded = false;
    QList<std::function<void()>> _beforeLoaded;
    int _damagedLines = 0;
    QString _keptAside;
    bool _unreadable = false;
    QSet<QString> _toldNotYet; // changes whose NotYet news was given
};

} // namespace zemtal
