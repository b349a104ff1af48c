/* The editor port's module. */
#define QV730_DEVNAME "editor"
#define QV730_DEVMAJOR 51
#define QV730_REGISTER_WINDOW 0x04000180UL

#include "qv730_serial.c"
