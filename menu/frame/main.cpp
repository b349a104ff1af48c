/*
 * Passes the command line to runMenuApp and exits with its result.
 */
#include "MenuApp.h"

int main(int argc, char** argv) { return runMenuApp(argc, argv); }
