#include "Options.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBadOption = -1;
constexpr int kDecimal = 10;

// A value beyond int is no valid mode; it must not wrap into one. Where long
// is as wide as int, strtol saturates to INT_MAX and only errno tells.
int toMode(const char* text) {
    errno = 0;
    const long value = std::strtol(text, nullptr, kDecimal);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return kBadOption;
    return static_cast<int>(value);
}

}  // namespace

int parseRestoreMode(int argc, char** argv) {
    int mode = 0;
    optind = 0;  // glibc: start afresh, also for a second parse in one process
    for (int opt; (opt = getopt(argc, argv, "r:")) != -1;)
        mode = opt == 'r' ? toMode(optarg) : kBadOption;
    return mode;
}

bool isValidRestoreMode(int mode) { return static_cast<unsigned>(mode) <= 1; }

void printUsage(const char* program) {
    std::printf("Usage: %s [-r 0 or 1]\n0 - restore disable\n1 - restore enable\n", program ? program : "menuapp");
}
