// A small program for the platform tests. "print <text>" writes the text to standard output;
// "wait" waits for its end (60 s at most); without arguments (how a detached start runs it)
// it first writes "started" to started.txt in its working directory, then waits.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char *argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "print") == 0) {
        std::fputs(argv[2], stdout);
        return 0;
    }
    if (argc == 1) {
        if (std::FILE *file = std::fopen("started.txt", "w")) {
            std::fputs("started", file);
            std::fclose(file);
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
