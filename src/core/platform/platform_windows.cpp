#include "core/platform/platform.h"
#include "core/platform/process_ending.h"
#include "core/platform/update_download_paths.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace zemtal::platform {

namespace {

// A tool of the system folder by its full path: run by bare name, a program of that name in
// our own folder or the current one would run instead.
QString systemTool(const char *fileName) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return QString::fromWCharArray(folder, int(length)) + QLatin1Char('\\') +
           QLatin1String(fileName);
}

// The current user's security identifier as text ("S-1-5-21-…"): unlike a user name, it
// can't name a domain account and a local one at once.
QString currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    QString sid;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    LPWSTR text = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
        sid = QString::fromWCharArray(text);
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

// Breaking away from our job lets the validator outlive us when we were started inside one
// (a job closed with us takes its processes along); asking for it where the job forbids it
// would fail the start.
DWORD breakawayFromJob() {
    BOOL inJob = FALSE;
    if (!IsProcessInJob(GetCurrentProcess(), nullptr, &inJob) || !inJob)
        return 0;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits,
                                   sizeof(limits), nullptr))
        return 0;
    return (limits.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_BREAKAWAY_OK) != 0
               ? CREATE_BREAKAWAY_FROM_JOB
               : 0;
}

} // namespace

QString documentsPath() {
    return qEnvironmentVariable("USERPROFILE") + QStringLiteral("\\Documents");
}

QString knownDocumentsPath() {
    if (systemTools().knownDocuments)
        return *systemTools().knownDocuments;
    PWSTR path = nullptr;
    QString documents;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path)))
        documents = QString::fromWCharArray(path);
    CoTaskMemFree(path); // even on failure, as the documentation asks
    return documents;
}

QString accountName() {
    return qEnvironmentVariable("USERNAME");
}

bool sameFile(const QString &first, const QString &second) {
    const auto normal = [](const QString &path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return QDir::cleanPath(QDir::fromNativeSeparators(canonical.isEmpty() ? path : canonical));
    };
    return !first.isEmpty() && normal(first).compare(normal(second), Qt::CaseInsensitive) == 0;
}

QChar pathSeparator() {
    return QLatin1Char('\\');
}

QString validatorExecutableName() {
    return QStringLiteral("ZemtalHikvisionServer.exe");
}

QString updateDownloadPath() {
    return QString::fromLatin1(windowsUpdateDownloadPath.data(),
                               qsizetype(windowsUpdateDownloadPath.size()));
}

namespace {

// The process's handle, kept to read its end and exit code while it is watched.
class HandleLaunch : public LaunchedProgram {
public:
    explicit HandleLaunch(HANDLE process)
        : _process(process) {}
    ~HandleLaunch() override { CloseHandle(_process); }
    HandleLaunch(const HandleLaunch &) = delete;
    HandleLaunch &operator=(const HandleLaunch &) = delete;

    std::optional<int> exitCode() override {
        if (WaitForSingleObject(_process, 0) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        if (!GetExitCodeProcess(_process, &code))
            return -1;
        return int(code);
    }

private:
    HANDLE _process;
};

// The refusals CreateProcess reports for the reasons the staff can act on.
LaunchFailure launchFailureOf(DWORD code) {
    using Kind = LaunchFailure::Kind;
    LaunchFailure failure{Kind::Other, int(code), qt_error_string(int(code)).trimmed(), false};
    switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        failure.transient = true;
        break;
    case ERROR_ACCESS_DENIED:
        // Also an antivirus's hold while it scans a new executable.
        failure.kind = Kind::Blocked;
        failure.transient = true;
        break;
    case 225 /* ERROR_VIRUS_INFECTED */:
    case 226 /* ERROR_VIRUS_DELETED */:
    case ERROR_ACCESS_DISABLED_BY_POLICY: // Software Restriction Policies, AppLocker
    case 4551 /* ERROR_SYSTEM_INTEGRITY_POLICY_VIOLATION: App Control, Smart App Control */:
    case 4556 /* ERROR_SYSTEM_INTEGRITY_REPUTATION_MALICIOUS */:
    case 4557 /* ERROR_SYSTEM_INTEGRITY_REPUTATION_PUA */:
    case 4559 /* ERROR_SYSTEM_INTEGRITY_REPUTATION_OFFLINE */:
    case 4580 /* ERROR_SYSTEM_INTEGRITY_REPUTATION_UNFRIENDLY_FILE */:
    case 4581 /* ERROR_SYSTEM_INTEGRITY_REPUTATION_UNATTAINABLE */:
    case 4582 /* ERROR_SYSTEM_INTEGRITY_REPUTATION_EXPLICIT_DENY_FILE */:
        failure.kind = Kind::Blocked;
        break;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_BAD_FORMAT:
    case ERROR_INVALID_EXE_SIGNATURE:
        failure.kind = Kind::NotAProgram;
        break;
    default:
        break;
    }
    return failure;
}

} // namespace

std::optional<LaunchFailure> launchFailureOfExitCode(int exitCode) {
    switch (DWORD(exitCode)) {
    case 0xC0000135: // STATUS_DLL_NOT_FOUND
    case 0xC0000139: // STATUS_ENTRYPOINT_NOT_FOUND
    case 0xC0000142: // STATUS_DLL_INIT_FAILED
        return LaunchFailure{LaunchFailure::Kind::MissingLibrary, exitCode,
                             QStringLiteral("a DLL is missing or unfit (0x%1)")
                                 .arg(DWORD(exitCode), 8, 16, QLatin1Char('0')),
                             false};
    case 0xC000007B: // STATUS_INVALID_IMAGE_FORMAT: it, or a DLL, is for another PC
        return LaunchFailure{LaunchFailure::Kind::NotAProgram, exitCode,
                             QStringLiteral("an image of the wrong format (0xc000007b)"), false};
    default:
        return std::nullopt;
    }
}

std::unique_ptr<LaunchedProgram>
startDetached(const QString &program, const QString &workingDirectory, LaunchFailure *failure) {
    // A hidden console rather than none: a console program started without one gives each
    // console program it starts a console window of its own, which flashes on screen.
    const DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT |
                        breakawayFromJob();
    std::wstring commandLine = L"\"" + QDir::toNativeSeparators(program).toStdWString() + L"\"";
    const std::wstring application = QDir::toNativeSeparators(program).toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(workingDirectory).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags,
                        nullptr, folder.c_str(), &startup, &started)) {
        const DWORD code = GetLastError();
        if (failure)
            *failure = launchFailureOf(code);
        return nullptr;
    }
    CloseHandle(started.hThread);
    return std::make_unique<HandleLaunch>(started.hProcess);
}

namespace detail {

QCoro::Task<> endProcessesNamed(QString imageName) {
    const QString tool = systemTools().termination.isEmpty() ? systemTool("taskkill.exe")
                                                             : systemTools().termination;
    // Arguments are built before the co_await: GCC 12 can't keep a literal's temporaries
    // across it. taskkill's status can't be trusted (Wine's says 128, "none found", when it
    // was denied); what remains is looked at instead.
    const QStringList arguments{QStringLiteral("/IM"), imageName, QStringLiteral("/F")};
    co_await runForExitStatus(tool, arguments);
}

bool anyProcessNamed(const QString &imageName) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry))
        found =
            QString::fromWCharArray(entry.szExeFile).compare(imageName, Qt::CaseInsensitive) == 0;
    CloseHandle(snapshot);
    return found;
}

} // namespace detail

QCoro::Task<std::optional<int>> grantReadExecute(QString path) {
    const QString sid = currentUserSid();
    if (sid.isEmpty())
        co_return std::nullopt;
    const QStringList arguments{path, QStringLiteral("/grant"),
                                QLatin1Char('*') + sid + QStringLiteral(":RX")};
    co_return co_await runForExitStatus(systemTool("icacls.exe"), arguments);
}

QString pingProgram() {
    return systemTools().ping.isEmpty() ? systemTool("ping.exe") : systemTools().ping;
}

QStringList pingArguments(const QString &address) {
    return {QStringLiteral("-n"), QStringLiteral("5"), address};
}

QString decodeSystemOutput(const QByteArray &output) {
    // Console programs write in the OEM code page, not the ANSI one QString assumes.
    if (output.isEmpty())
        return {};
    const int length =
        MultiByteToWideChar(CP_OEMCP, 0, output.constData(), int(output.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, output.constData(), int(output.size()), text.data(), length);
    return QString::fromStdWString(text);
}

namespace {

// Flushes what the file system holds of a file in place: FlushFileBuffers on a file writes its
// data and its metadata (here the name it was just given).
bool flushInPlace(const std::wstring &path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    return flushed;
}

} // namespace

ReplaceOutcome replaceFileDurably(const QString &from, const QString &to) {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    // The new file's content is already flushed (QSaveFile's commit calls FlushFileBuffers).
    // MoveFileExW replaces in one rename, where ReplaceFileW can leave the target under its
    // backup name or gone when a step fails; MOVEFILE_WRITE_THROUGH is documented only for a
    // move made as a copy, so the renamed file is flushed once more in place.
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (!flushInPlace(target))
            return {Replacement::NotLasting,
                    QStringLiteral("renamed, but it could not be flushed: ") +
                        qt_error_string(int(GetLastError()))};
        return {Replacement::Done, {}};
    }
    const DWORD code = GetLastError();
    // A file that an antivirus, the indexer or a backup tool has open without sharing its
    // deletion can't be replaced until they let it go, a moment later.
    const bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ||
                      code == ERROR_LOCK_VIOLATION;
    return {held ? Replacement::Busy : Replacement::Failed, qt_error_string(int(code))};
}

namespace {

// Every account may wait on the mark (SYNCHRONIZE), and so open it: the installer, whoever runs
// it, finds a panel of any session, and a panel of another account can hold the mark too. The
// default security would let in the creator's account alone.
constexpr wchar_t markSecurity[] = L"D:(A;;0x00100000;;;WD)";

// Never closed: held until the process ends, when the system closes it. Made with the given
// security, or, when another account's panel made it first, only opened, which holds it all
// the same. (An older panel's mark, made with the default security, refuses even that; our
// session's mark still counts.)
void holdMark(const QString &name, SECURITY_ATTRIBUTES *security) {
    const std::wstring wide = name.toStdWString();
    if (CreateMutexW(security, FALSE, wide.c_str()) == nullptr &&
        GetLastError() == ERROR_ACCESS_DENIED)
        OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
}

} // namespace

void markRunning(const QString &name) {
    SECURITY_ATTRIBUTES security{sizeof(security), nullptr, FALSE};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(markSecurity, SDDL_REVISION_1,
                                                             &descriptor, nullptr))
        security.lpSecurityDescriptor = descriptor;
    // Global: any session's panel counts. Local, this session's: lets the installer tell a
    // panel open in its own session from one open in another.
    for (const QString &space : {QStringLiteral("Global\\"), QStringLiteral("Local\\")})
        holdMark(space + name, &security);
    LocalFree(descriptor);
}

void askToHoldShutdown(quintptr window, const QString &reason) {
    const std::wstring text = reason.toStdWString();
    ShutdownBlockReasonCreate(reinterpret_cast<HWND>(window), text.c_str());
}

void letShutdownGo(quintptr window) {
    ShutdownBlockReasonDestroy(reinterpret_cast<HWND>(window));
}

} // namespace zemtal::platform
