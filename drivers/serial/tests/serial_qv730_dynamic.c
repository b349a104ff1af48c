/* A port that asks for a dynamic major, to check how the driver keeps it. */
#define QV730_DEVNAME "dyn"
#define QV730_DEVMAJOR 0
#define QV730_REGISTER_WINDOW 0x04000100UL

#include "../qv730_serial.c"
