/*
 * Prints formatted messages to standard output: say does so unconditionally, sayVerbose only while
 * the global verbose flag is nonzero.
 */
#include "sd_messages.h"

#include <cstdarg>
#include <cstdio>

namespace sd {

int verbose = 0;

void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void sayVerbose(const char* format, ...)
{
    if (!verbose)
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

}  // namespace sd
