// The ping the tests run in place of the system's (see stand_in_ping.h). It lives in a folder
// of its own, which the test fills: it records its arguments in runs/, waits while hold or
// hold-<address> exists (30 s at most), prints stdout-<address> or else stdout, then stderr on
// standard error, and marks its end in finished/. Plain C++, so it runs where no shell does.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path &file, const std::string &bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

void print(std::FILE *stream, const std::string &bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// The command line, the program's path first. On Windows it is read as UTF-16: the narrow
// one would lose whatever the ANSI code page can't hold.
std::vector<fs::path> commandLine([[maybe_unused]] int argc, [[maybe_unused]] char *argv[]) {
    std::vector<fs::path> result;
#ifdef _WIN32
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i)
        result.emplace_back(arguments[i]);
    LocalFree(arguments);
#else
    for (int i = 0; i < argc; ++i)
        result.emplace_back(argv[i]);
#endif
    return result;
}

fs::path named(const char *prefix, const fs::path &address) {
    return fs::path(prefix) += address;
}

// Never throws: an address may make a name the file system refuses.
bool present(const fs::path &file) {
    std::error_code error;
    return fs::exists(file, error);
}

} // namespace

int main(int argc, char *argv[]) {
#ifdef _WIN32
    // Recorded outputs carry their own line ends.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const std::vector<fs::path> arguments = commandLine(argc, argv);
    const fs::path here = fs::absolute(arguments.at(0)).parent_path();
    const std::string id = std::to_string(getpid());

    std::string recorded;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::u8string argument = arguments[i].u8string();
        recorded.append(argument.begin(), argument.end()).push_back('\0');
    }
    // Written whole under another name first: the test may read runs/ at any moment.
    write(here / "runs" / ("." + id), recorded);
    fs::rename(here / "runs" / ("." + id), here / "runs" / id);

    const fs::path address = arguments.size() > 1 ? arguments.back() : fs::path();
    for (int wait = 0;
         wait < 600 && (present(here / "hold") || present(here / named("hold-", address))); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const fs::path forAddress = here / named("stdout-", address);
    print(stdout, contents(present(forAddress) ? forAddress : here / "stdout"));
    print(stderr, contents(here / "stderr"));
    write(here / "finished" / id, {});
    return 0;
}
