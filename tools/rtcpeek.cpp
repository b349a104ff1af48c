#include "rtc.h"

int main(int argc, char** argv)
{
    // Fixed: the program may run set-user-id, so no input chooses the device.
    return rtc::rtcpeek_main(argc, argv, "/dev/mem");
}
