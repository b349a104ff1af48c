// menuapp's command line: -r 0 (restore disable, the default) or -r 1.
#pragma once

// The restore mode the arguments give: the value of the last -r (base 10,
// trailing characters ignored), -1 when an unknown option or a missing
// argument comes after it.
int parseRestoreMode(int argc, char** argv);

bool isValidRestoreMode(int mode);

// The usage text on standard output.
void printUsage(const char* program);
