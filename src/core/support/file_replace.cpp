#include "core/support/file_replace.h"

#include "core/platform/platform.h"
#include "core/support/console_report.h"
#include "core/support/file_pieces.h"
#include "core/support/file_retry.h"

#include <QFile>
#include <QSaveFile>

namespace zemtal {

namespace {

// The rename, tried again while another program holds one of the files, within `retry`'s
// patience. True once `to` holds the new content, even when the folder could not be synced
// (said on the console).
QCoro::Task<bool> replaceRetrying(QString from, QString to, QString failureMessage,
                                  FileRetry &retry) {
    platform::ReplaceOutcome outcome = platform::replaceFileDurably(from, to);
    // No co_await in the loop's condition: GCC 12 evaluates it even when cut short.
    while (outcome.result == platform::Replacement::Busy) {
        if (!co_await retry.pauseBeforeNextTry())
            break;
        outcome = platform::replaceFileDurably(from, to);
    }
    switch (outcome.result) {
    case platform::Replacement::Done:
        co_return true;
    case platform::Replacement::NotLasting:
        reportFailure(
            QStringLiteral("Warning: %1 is in place, but a power cut might undo it").arg(to),
            {outcome.error});
        co_return true;
    case platform::Replacement::Busy:
    case platform::Replacement::Failed:
        break;
    }
    reportFailure(failureMessage, {outcome.error});
    co_return false;
}

// The content is complete on disk under a name of its own (the save file syncs it) before it
// takes `to`'s name.
QString stagedPath(const QString &to) {
    return to + QStringLiteral(".new");
}

QCoro::Task<bool> putStagedInPlace(QString to, QString failureMessage, FileRetry &retry) {
    const QString staged = stagedPath(to);
    if (co_await replaceRetrying(staged, to, failureMessage, retry))
        co_return true;
    QFile::remove(staged);
    co_return false;
}

// A save file whose own rename, of its temporary file to the staged name, failed: on Windows
// an antivirus or OneDrive reading the fresh temporary file holds it. Worth writing again,
// within the same patience as our own rename.
QCoro::Task<bool> mayStageAgain(const QSaveFile &file, FileRetry &retry) {
    if (file.error() != QFileDevice::RenameError)
        co_return false;
    co_return co_await retry.pauseBeforeNextTry();
}

} // namespace

QCoro::Task<bool> copyFileReplacing(QString from, QString to) {
    const QString failureMessage = QStringLiteral("Error copying %1 to %2").arg(from, to);
    FileRetry retry;
    // Bounded by the retry's patience: each round commits, fails, or waits a while.
    while (true) {
        QSaveFile copy(stagedPath(to));
        bool written = copy.open(QIODevice::WriteOnly);
        if (written)
            written = co_await readFileInPieces(
                from, [&](const QByteArray &piece) { return copy.write(piece) == piece.size(); });
        // Unless committed, the half-written copy is discarded and `to` stays as it was.
        if (written && copy.commit())
            break;
        if (co_await mayStageAgain(copy, retry))
            continue;
        reportFailure(failureMessage, {copy.errorString()});
        co_return false;
    }
    co_return co_await putStagedInPlace(to, failureMessage, retry);
}

QCoro::Task<bool> writeFileReplacing(QString to, QByteArray content, bool *outOfSpace) {
    const QString failureMessage = QStringLiteral("Error writing ") + to;
    FileRetry retry;
    // Bounded by the retry's patience: each round commits, fails, or waits a while.
    while (true) {
        QSaveFile file(stagedPath(to));
        if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
            file.commit())
            break;
        if (co_await mayStageAgain(file, retry))
            continue;
        // Qt reports a write that found no room (ENOSPC) as a resource error.
        if (outOfSpace)
            *outOfSpace = file.error() == QFileDevice::ResourceError;
        reportFailure(failureMessage, {file.errorString()});
        co_return false;
    }
    co_return co_await putStagedInPlace(to, failureMessage, retry);
}

QCoro::Task<bool> moveFileReplacing(QString from, QString to,
                                    std::optional<std::chrono::milliseconds> patience) {
    FileRetry retry = patience ? FileRetry(*patience) : FileRetry();
    co_return co_await replaceRetrying(
        from, to, QStringLiteral("Error moving %1 to %2").arg(from, to), retry);
}

} // namespace zemtal
