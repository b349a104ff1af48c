/* The COM port's module. */
#define QV730_DEVNAME "com"
#define QV730_DEVMAJOR 50
#define QV730_REGISTER_WINDOW 0x04000140UL

#include "qv730_serial.c"
