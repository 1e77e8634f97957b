#pragma once

// The operating-system layer: everything that differs between Windows and Linux.
// Arguments always travel as lists, never through a shell.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zemtal::platform {

// The user's Documents folder (%USERPROFILE%\Documents, $HOME/Documents); not tested for existence.
QString documentsPath();

// The Documents folder the system knows, wherever the user or a backup tool moved it (Windows:
// SHGetKnownFolderPath(FOLDERID_Documents), which OneDrive's folder backup changes; Linux: the
// XDG documents folder); empty when it can't be told. systemTools().knownDocuments replaces it.
QString knownDocumentsPath();

// The name of the account the panel runs under (%USERNAME%, $USER), for the log of what the
// staff decided; empty when unset.
QString accountName();

// Whether two paths name the same existing file or folder: case-insensitively on Windows,
// through links on Linux.
bool sameFile(const QString &first, const QString &second);

// The separator placed between two parts of a joined path.
QChar pathSeparator();

// File name of the validator executable ("ZemtalHikvisionServer.exe" on Windows).
QString validatorExecutableName();

// Path of the validator build on the update server.
QString updateDownloadPath();

// Programs run in place of the system's own, and how long a termination waits. Tests put
// theirs in here; nothing reads them from the environment or the command line.
struct SystemTools {
    // Empty: the system's ping. Run with pingArguments().
    QString ping;
    // Empty: the system's own way (taskkill on Windows; signals sent from here elsewhere). Run
    // with "/IM <image name> /F" on Windows and with the image name alone elsewhere; what
    // remains afterwards decides, not its exit status.
    QString termination;
    std::chrono::milliseconds terminationWait = std::chrono::seconds(5);
    // Empty: the system's clocks (timeAsleep() in port_listener.h); a stand-in for the sleep
    // and resume that no test can bring about.
    std::function<std::chrono::milliseconds()> timeAsleep;
    // Nothing: the Documents folder the system knows (knownDocumentsPath()), which no test
    // home can move.
    std::optional<QString> knownDocuments;
    // Nothing: this computer's name (lockHostName()); a stand-in for a panel on another PC
    // that shares the work directory.
    std::optional<QString> lockHostName;
};
SystemTools &systemTools();

struct ProgramResult {
    bool started = false; // false: the program could not be run at all
    bool finished =
        false; // false: it was still running when the time limit ran out (and was killed)
    int exitCode = -1;
    QByteArray standardOutput; // standard error is not kept: it can echo the arguments
};

// Runs a program with an argument list and collects its output and exit status.
QCoro::Task<ProgramResult> runProgram(QString program, QStringList arguments,
                                      std::chrono::milliseconds timeout);

// Runs a system tool to its end (30 s at most) and gives its exit status, or nothing when it
// could not be run.
QCoro::Task<std::optional<int>> runForExitStatus(QString program, QStringList arguments);

// A program started as an independent process, watched for as long as this lives: dropping it
// stops the watching, never the program.
class LaunchedProgram {
public:
    virtual ~LaunchedProgram() = default;
    // Nothing while it runs; once it has ended, its exit code (-1 when it was killed).
    virtual std::optional<int> exitCode() = 0;
};

// Why the system would not run a program, at its start or as it loaded.
struct LaunchFailure {
    enum class Kind {
        Blocked,        // Windows or an antivirus refused it: access denied, a virus found,
                        // Smart App Control or another application control policy
        NotAProgram,    // the file is no program for this PC
        MissingLibrary, // a DLL it needs is missing or unfit (it ended as it loaded)
        Other,
    };
    Kind kind = Kind::Other;
    int code = 0; // the system's number: GetLastError() or errno, or the exit code
    QString text; // the system's text for it
    // A hold of a moment (an antivirus scanning a new file): worth trying again.
    bool transient = false;
};

// Starts a program as an independent process: no arguments, its own session or process
// group, no console window (a console program's children share its hidden console, so none
// flashes on screen), standard streams not connected to us. It outlives this program. Nothing
// when it could not be started, and then `failure`, when given, says why.
std::unique_ptr<LaunchedProgram> startDetached(const QString &program,
                                               const QString &workingDirectory,
                                               LaunchFailure *failure = nullptr);

// What the exit code of a program that ended before it answered says about its launch:
// Windows' loader ends one whose DLL is missing with STATUS_DLL_NOT_FOUND; Linux's setsid
// ends with 126 when it could not run it. Nothing when the code is the program's own.
std::optional<LaunchFailure> launchFailureOfExitCode(int exitCode);

// Force-terminates every process whose executable's file name is exactly imageName, then waits
// (systemTools().terminationWait at most) until none remains. True when none remains, whether
// it ended them or none ran, so the executable's file is free to be replaced; false when one
// remains (the termination was denied, or could not run at all).
QCoro::Task<bool> terminateByImageName(QString imageName);

// Grants the current user read and execute rights on a file. Gives the tool's exit status,
// or nothing when the tool could not be run.
QCoro::Task<std::optional<int>> grantReadExecute(QString path);

// The ping program (systemTools().ping, or the system's own, by full path where the system
// searches the current folder first) and its arguments for five echo requests to one address.
QString pingProgram();
QStringList pingArguments(const QString &address);

// What became of giving a file another file's name.
enum class Replacement {
    Done,       // renamed, and on disk
    NotLasting, // renamed, but the folder could not be synced: a power cut might undo it
    Busy,       // another program holds one of the files for a moment (Windows: an antivirus,
                // the search indexer, a backup tool): nothing changed, and a retry may succeed
    Failed,     // nothing changed
};
struct ReplaceOutcome {
    Replacement result = Replacement::Failed;
    QString error; // why, unless Done
};

// Gives the file `from` the name `to`, replacing `to`, and returns once the new name is on
// disk, so a power cut afterwards can't bring the old file back: on POSIX the folder is
// synced after the rename; on Windows, MoveFileExW with write-through, then FlushFileBuffers
// on the file under its new name. Both must be in one folder.
ReplaceOutcome replaceFileDurably(const QString &from, const QString &to);

// Marks this process as running under that name until it ends, for the installer, which
// won't copy over a panel in use (Windows: two named mutexes that every session may open, one
// in the global namespace, so a panel of another session counts too, and one in this
// session's, so the installer can tell the two apart; the system drops them with the process,
// however it ends). Nothing elsewhere: no installer asks there.
void markRunning(const QString &name);

// Asks the system to hold a shutdown or restart (Windows Update's) while the window, by its
// native id, finishes its work, showing `reason`; then lets it go (Windows:
// ShutdownBlockReasonCreate and ShutdownBlockReasonDestroy). Nothing elsewhere.
void askToHoldShutdown(quintptr window, const QString &reason);
void letShutdownGo(quintptr window);

// Decodes a console program's output with the code page it writes in (on Windows the OEM one).
QString decodeSystemOutput(const QByteArray &output);

} // namespace zemtal::platform
