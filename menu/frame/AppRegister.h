// The base of every menu app and the process-wide app table.
#pragma once

#include <tuple>
#include <type_traits>

struct QvifBkgd;
struct QvifBus;
struct QvifCbgd;
struct QvifDsk;
struct QvifChromaKey;
struct QvifConfig;
struct QvifGpiIn;
struct QvifGpiOut;
struct QvifInputVideo;
struct QvifInputDvi;
struct QvifKeyScan;
struct QvifKey;
struct QvifMultiView;
struct QvifOutput;
struct QvifPinP;
struct QvifPlugin;
struct QvifSdCard;
struct QvifSystem;
struct QvifTime;
struct QvifXptAssign;
struct QvifShotMemory;
struct QvifEventMemory;
struct QvifVideoMemory;
struct QvifUserButtonFunctionList;
struct QvifGpiInFunctionList;
struct QvifGpiOutFunctionList;
struct QvifUserButtonEvent;
struct QvifGpiInEvent;
struct QvifKeyMemory;
struct QvifThumbnail;
struct QvifKeyEvent;
struct QvifEvent;
struct QvifTimerEvent;

template <class Record>
using RecordHandler = void (*)(const Record&);

template <class... Kinds>
struct KindList {};

// Every app sees these records, in app table order; main installs their
// dispatchers in this order.
using BroadcastKinds =
    KindList<QvifBkgd, QvifBus, QvifCbgd, QvifDsk, QvifChromaKey, QvifConfig, QvifGpiIn, QvifGpiOut,
             QvifInputVideo, QvifInputDvi, QvifKeyScan, QvifKey, QvifMultiView, QvifOutput, QvifPinP,
             QvifPlugin, QvifSdCard, QvifSystem, QvifTime, QvifXptAssign, QvifShotMemory, QvifEventMemory,
             QvifVideoMemory, QvifUserButtonFunctionList, QvifGpiInFunctionList, QvifGpiOutFunctionList,
             QvifUserButtonEvent, QvifGpiInEvent, QvifKeyMemory, QvifThumbnail>;

// Only the app that owns the page sees these.
using RoutedKinds = KindList<QvifKeyEvent, QvifEvent>;

template <class List>
struct HandlerTuple;
template <class... Kinds>
struct HandlerTuple<KindList<Kinds...>> {
    using type = std::tuple<RecordHandler<Kinds>..., RecordHandler<QvifKeyEvent>, RecordHandler<QvifEvent>,
                            RecordHandler<QvifTimerEvent>>;
};

// One slot per incoming kind, null until the app installs a handler.
using HandlerTable = HandlerTuple<BroadcastKinds>::type;

template <class Kind, class List>
inline constexpr bool kIsInList = false;
template <class Kind, class... Kinds>
inline constexpr bool kIsInList<Kind, KindList<Kinds...>> = (std::is_same_v<Kind, Kinds> || ...);

// A kind that has a slot in every app's handler table.
template <class Kind>
concept HandledKind = kIsInList<Kind, BroadcastKinds> || kIsInList<Kind, RoutedKinds>;

class AppRegister {
public:
    static constexpr int kMaxApps = 32;

    // Registers the app at the end of the table; the 33rd and later apps are
    // built but never registered.
    AppRegister();
    AppRegister(const AppRegister&) = delete;
    AppRegister& operator=(const AppRegister&) = delete;

    virtual int init(int argc, char** argv) = 0;

    int timerPeriod = 0;   // ms; 0 while no timer handler is installed
    int timerElapsed = 0;  // ms since the timer handler last ran
    HandlerTable handlers{};

    template <HandledKind Kind>
    RecordHandler<Kind>& handler() { return std::get<RecordHandler<Kind>>(handlers); }
    RecordHandler<QvifTimerEvent>& timerHandler() { return std::get<RecordHandler<QvifTimerEvent>>(handlers); }

    static AppRegister* apps[kMaxApps];
    static int count;
    static int current;  // index of the app whose code the frame runs now

    // The app that registered at `index`, or null outside the table.
    static AppRegister* at(int index);

protected:
    // App objects are static and live until the process ends; nothing
    // deletes one through this base.
    ~AppRegister() = default;
};

// The -r option: 0 restore disable, 1 restore enable, -1 after a bad option.
extern int restoreMode;
