#include "core/journal/change_history_file.h"

#include "core/support/console_report.h"
#include "core/support/damaged_file.h"
#include "core/support/directory_utils.h"
#include "core/support/json_reader.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace zemtal {

namespace {

// A line is a few hundred bytes; a longer one is no line of ours.
constexpr qsizetype maxLineBytes = 64 * 1024;

} // namespace

// More than `maxBytes` is left by turnovers that failed, and holds nothing newer.
HistoryLineCount applyHistoryLines(QIODevice &file, qint64 maxBytes, HistoryEntries &entries) {
    HistoryLineCount counted;
    const qint64 size = file.size();
    if (size > maxBytes) {
        file.seek(size - maxBytes);
        file.readLine(maxBytes); // the rest of a line cut by the seek
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(maxLineBytes + 2);
        const QByteArray text = line.trimmed();
        if (text.isEmpty())
            continue;
        if (!line.endsWith('\n') && !file.atEnd()) {
            // Too long: what remains of it is skipped with it.
            while (!file.atEnd() && !file.readLine(maxLineBytes).endsWith('\n')) {
            }
            ++counted.damaged;
            continue;
        }
        try {
            entries.apply(ChangeHistoryLine::fromJson(parseJson(text)));
            ++counted.read;
        } catch (...) {
            ++counted.damaged;
        }
    }
    return counted;
}

QString getHistoryFilePath() {
    return joinPath(QFileInfo(getSyncFilePath()).absolutePath(), QStringLiteral("history.jsonl"));
}

ChangeHistoryFile::ChangeHistoryFile(QString path, HistoryFileBounds bounds)
    : _path(std::move(path))
    , _bounds(bounds)
    , _file(_path, RotationBounds{bounds.rotateAt, 1}) {}

HistoryRead ChangeHistoryFile::read() {
    HistoryRead result{HistoryEntries(_bounds.changesKept)};
    for (const QString &path : {_path + QStringLiteral(".1"), _path}) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        QFile file(path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            reportFailure(QStringLiteral("The change history could not be read"),
                          {path, file.errorString()});
            result.unreadable = true;
            continue;
        }
        const HistoryLineCount lines =
            applyHistoryLines(file, 2 * _bounds.rotateAt, result.entries);
        result.damagedLines += lines.damaged;
        if (path == _path && file.size() > 0) {
            file.seek(file.size() - 1);
            _endsMidLine = file.read(1) != "\n";
        }
        file.close();
        if (lines.read > 0 || lines.damaged == 0)
            continue;
        try {
            const QString kept = keepDamagedFile(path);
            reportFailure(QStringLiteral("The change history could not be decoded; it was "
                                         "kept as"),
                          {kept});
            if (result.keptAside.isEmpty())
                result.keptAside = kept;
            if (path == _path)
                _endsMidLine = false;
        } catch (...) {
            reportFailure(QStringLiteral("The change history could not be decoded, nor kept "
                                         "aside"),
                          {currentExceptionText()});
        }
    }
    return result;
}

bool ChangeHistoryFile::append(const QList<ChangeHistoryLine> &lines) {
    QList<QByteArray> records;
    records.reserve(lines.size());
    for (const ChangeHistoryLine &line : lines)
        records.append(QByteArray::fromStdString(line.toJson().dump()) + '\n');
    if (_endsMidLine && !records.isEmpty())
        records.first().prepend('\n');
    try {
        createDirIfNotExists(QFileInfo(_path).absolutePath());
    } catch (...) {
        return false;
    }
    const bool written = _file.append(records);
    if (written)
        _endsMidLine = false;
    return written;
}

} // namespace zemtal
