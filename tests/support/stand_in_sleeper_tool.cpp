// A program that does nothing for the seconds its first argument says (none: it ends at
// once), in place of a validator that never opens its port. Runs where no `sleep` or `true`
// program is (Windows).
#include <chrono>
#include <string>
#include <thread>

int main(int argc, char *argv[]) {
    if (argc > 1)
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(argv[1])));
    return 0;
}
