// Kind numbers of everything that crosses the connection to the video
// engine. The numbering is this system's own (the framing carries it); every
// record type names its kind with `static constexpr uint16_t wireKind`.
#pragma once

#include <cstdint>

namespace qvif {

enum class Kind : uint16_t {
    // Events and engine-only records (subsystem 1).
    Event = 1,
    KeyEvent = 2,
    TimerEvent = 3,
    ImeEvent = 4,
    Bus = 5,
    KeyScan = 6,
    UserButtonEvent = 7,
    GpiInEvent = 8,

    // Records.
    System = 16,
    Bkgd = 17,
    Cbgd = 18,
    Dsk = 19,
    Time = 20,
    Key = 21,
    ChromaKey = 22,
    PinP = 23,
    InputVideo = 24,
    InputDvi = 25,
    Output = 26,
    XptAssign = 27,
    MultiView = 28,
    ShotMemory = 29,
    EventMemory = 30,
    VideoMemory = 31,
    SdCard = 32,
    Thumbnail = 33,
    Restore = 34,
    Plugin = 35,
    Config = 36,
    GpiIn = 37,
    GpiOut = 38,
    KeyMemory = 39,
    UserButtonFunctionList = 40,
    GpiInFunctionList = 41,
    GpiOutFunctionList = 42,
};

constexpr uint16_t kindNumber(Kind k) { return static_cast<uint16_t>(k); }

}  // namespace qvif
