// Which frame-synchroniser modes an input may use under its page kind, the
// 3D mode and the video format. The input menus build their FS list from
// it; the system app picks every input's mode from it on a format change.
#pragma once

#include <map>

#include "qvif_input_video.h"

struct QvifSystem;

// The page kinds into which the input menus group the channels.
enum InputPageKind : int {
    kNoInputPage = 0,  // a slot without an input board
    kPageSdiIn1to4 = 1,
    kPageSdiIn5to8 = 2,
    kPageSlotSdi = 3,  // option-slot board type 1 (SDI-IN)
    kPageAnalog = 4,   // board type 2 (Ana-IN)
    kPageDvi = 5,      // DVI IN, board types 3 (DVI-IN) and 4 (DVID-IN)
    kPageComposite = 6,  // board type 8 (Csit-IN)
};

// Option-slot board types (QvifSystem::slotBoardType) whose inputs have a
// page; the other types are no board or output boards.
enum SlotBoard : int {
    kBoardSdiIn = 1,
    kBoardAnalogIn = 2,
    kBoardDviIn = 3,
    kBoardDvidIn = 4,
    kBoardCompositeIn = 8,
};

// The page kind of the inputs of an option-slot board; kNoInputPage for a
// board without inputs or a type the switcher does not know.
int slotBoardPageKind(int boardType);

// The page kind of a video input channel (QvifInputVideo::channel 0-11)
// with the option boards that `system` reports; kNoInputPage for a slot
// without an input board and for channels outside 0-11.
int videoInputPageKind(int channel, const QvifSystem& system);

// Writes, for each FS mode 0-4, whether it may not be offered or used
// (true). Entries for other keys are left alone. `mode3D` is the system
// record's 3D-mode byte (1: inputs paired for 3D), `format` its video
// format.
void unavailableFsModes(std::map<int, bool>& unavailable, int pageKind, int mode3D, int format);

// The mode an input of that kind gets by default: the first of Auto, Normal,
// Up Convert, Dot by Dot and 3DAdjust left available, or Normal when none is.
int defaultFsMode(int pageKind, int mode3D, int format);
