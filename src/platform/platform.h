#pragma once

// The operating-system layer: everything that differs between Windows and Linux.
// Arguments always travel as lists, never through a shell.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace zemtal::platform {

// The user's Documents folder (%USERPROFILE%\Documents, $HOME/Documents); not tested for existence.
QString documentsPath();

// The separator placed between two parts of a joined path.
QChar pathSeparator();

// File name of the validator executable ("ZemtalHikvisionServer.exe" on Windows).
QString validatorExecutableName();

// Path of the validator build on the update server.
QString updateDownloadPath();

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

// Starts a program as an independent process: no arguments, its own session or process
// group, no console, standard streams not connected to us. It outlives this program.
bool startDetached(const QString &program, const QString &workingDirectory);

// Force-terminates every process whose executable's file name is exactly imageName.
// The result is the exit status of the termination (0: at least one process was ended),
// or nothing when the termination could not be run at all. It returns once no such process
// remains (5 s at most), so the executable's file is free to be replaced.
QCoro::Task<std::optional<int>> terminateByImageName(QString imageName);

// Grants the current user read and execute rights on a file. Gives the tool's exit status,
// or nothing when the tool could not be run.
QCoro::Task<std::optional<int>> grantReadExecute(QString path);

// The ping program (the system's own, by full path where the system searches the current
// folder first) and its arguments for five echo requests to one address.
QString pingProgram();
QStringList pingArguments(const QString &address);

// Gives the file `from` the name `to`, replacing `to`, and returns once the new name is on
// disk, so a power cut afterwards can't bring the old file back: on POSIX the folder is
// synced after the rename; Windows moves with write-through. Both must be in one folder.
// False, with the reason in `error`, when the rename failed (both files then unchanged) or
// could not be made lasting.
bool replaceFileDurably(const QString &from, const QString &to, QString *error);

// Adds `bytes` at the end of the file, creating it when missing, in one write that another
// program appending to the same file can't split. Anything but a regular file is refused
// without waiting for it (opening a FIFO to write would wait for a reader). Gives the file's
// size after the write, or nothing when nothing was written.
std::optional<qint64> appendToFile(const QString &path, const QByteArray &bytes);

// Decodes a console program's output with the code page it writes in (on Windows the OEM one).
QString decodeSystemOutput(const QByteArray &output);

} // namespace zemtal::platform
