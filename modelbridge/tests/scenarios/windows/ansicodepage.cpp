// Prints the ANSI code page this process runs with and fails unless it is the one named on
// the command line: a scenario whose files hold ANSI text compares them with goldens made on
// that code page, and checks it first so that another one is named as the cause.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const unsigned long codePage = GetACP();
    std::printf("ANSI code page %lu\n", codePage);
    if (argc < 2)
        return 0;
    return codePage == std::strtoul(argv[1], nullptr, 10) ? 0 : 1;
}
