#include "core/platform/platform.h"
#include "core/platform/port_listener.h"

#include <QHash>

// In this order, as the SDK asks: winsock2.h before windows.h,
#include <winsock2.h>
#include <ws2tcpip.h>
// then windows.h,
#include <windows.h>
// and these after both.
#include <iphlpapi.h>
#include <tlhelp32.h>

#include <optional>
#include <vector>

namespace zemtal::platform {

namespace {

// A process's ancestry is short; the bound only guards against a loop of reused ids.
constexpr int maxAncestors = 32;
// The table grows between the call that sizes it and the one that fills it: a few tries.
constexpr int tableTries = 4;

// The listening sockets of one address family, as GetExtendedTcpTable fills them.
template <typename Table> std::vector<char> listeningTable(ULONG family) {
    std::vector<char> buffer;
    DWORD size = 0;
    for (int attempt = 0; attempt < tableTries; ++attempt) {
        const DWORD result = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size,
                                                 FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (result == NO_ERROR)
            return buffer;
        if (result != ERROR_INSUFFICIENT_BUFFER)
            return {};
        buffer.assign(size + sizeof(Table), 0);
        size = DWORD(buffer.size());
    }
    return {};
}

// The process listening on the port in one family's table: nothing when none listens there,
// 0 when the table names no process (Wine's never does).
template <typename Table> std::optional<DWORD> listenerIn(ULONG family, std::uint16_t port) {
    const std::vector<char> buffer = listeningTable<Table>(family);
    if (buffer.empty())
        return std::nullopt;
    const auto *table = reinterpret_cast<const Table *>(buffer.data());
    for (DWORD row = 0; row < table->dwNumEntries; ++row) {
        // The port is in network byte order, in the low 16 bits.
        if (ntohs(u_short(table->table[row].dwLocalPort)) == port)
            return table->table[row].dwOwningPid;
    }
    return std::nullopt;
}

// Every process's parent, from a snapshot that any account may take.
QHash<DWORD, DWORD> parents() {
    QHash<DWORD, DWORD> found;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        found.insert(entry.th32ProcessID, entry.th32ParentProcessID);
    CloseHandle(snapshot);
    return found;
}

struct ProcessFacts {
    QString executable; // empty: it can't be opened (another account's, or gone)
    ULONGLONG createdAt = 0;
};

ProcessFacts factsOf(DWORD pid) {
    ProcessFacts facts;
    // Limited information is granted on every process of this account, elevated or not.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return facts;
    std::vector<wchar_t> path(32768);
    DWORD length = DWORD(path.size());
    if (QueryFullProcessImageNameW(process, 0, path.data(), &length))
        facts.executable = QString::fromWCharArray(path.data(), int(length));
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetProcessTimes(process, &created, &exited, &kernel, &user))
        facts.createdAt = (ULONGLONG(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    CloseHandle(process);
    return facts;
}

} // namespace

PortListener findPortListener(std::uint16_t port) {
    std::optional<DWORD> found = listenerIn<MIB_TCPTABLE_OWNER_PID>(AF_INET, port);
    if (!found)
        found = listenerIn<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, port);
    if (!found)
        return {.none = true, .executables = {}, .why = QStringLiteral("nothing listens")};
    DWORD pid = *found;
    if (pid == 0)
        return {
            .none = false,
            .executables = {QString()},
            .why = QStringLiteral("the TCP table names no process listening on port %1").arg(port)};
    const QHash<DWORD, DWORD> parentOf = parents();
    PortListener listener;
    ProcessFacts child = factsOf(pid);
    listener.executables.append(child.executable);
    if (child.executable.isEmpty())
        listener.why = QStringLiteral("the process listening on port %1 (id %2) can't be read: "
                                      "another account's, or elevated by another")
                           .arg(port)
                           .arg(pid);
    for (int depth = 1; depth < maxAncestors && parentOf.contains(pid); ++depth) {
        pid = parentOf.value(pid);
        if (pid == 0)
            break;
        const ProcessFacts parent = factsOf(pid);
        // An ended parent's id may since be another's: one younger than its child is not it.
        if (parent.createdAt != 0 && child.createdAt != 0 && parent.createdAt > child.createdAt)
            break;
        listener.executables.append(parent.executable);
        child = parent;
    }
    return listener;
}

std::chrono::milliseconds timeAsleep() {
    if (systemTools().timeAsleep)
        return systemTools().timeAsleep();
    // Both count from the PC's start; only the tick count goes on while it sleeps.
    ULONGLONG unbiased = 0; // in 100 ns
    if (!QueryUnbiasedInterruptTime(&unbiased))
        return {};
    return std::chrono::milliseconds(GetTickCount64()) -
           std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::nanoseconds(unbiased * 100));
}

} // namespace zemtal::platform
