// What the engine stand-in does for the SD card and the video memory
// thumbnails: it loads, saves, deletes and initialises inside the card
// folder (sd_card_folder.h) and writes a memory's thumbnail picture to
// /tmp/thumbNN.bmp.
//
// Names come from the client: a folder that is not the type's folder of
// the card, a name with "/" or "..", or a link is refused, never followed.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>

namespace qvengine {

// The answer to a command of `kind` whose configured answer is `configured`,
// the request merged into `stored`. An SD card setting change (command 0)
// gets no answer; an SD card operation (command 1) or a thumbnail request
// is carried out when the configured answer is success, and its own result
// is the answer; a forced error stays as it is. Other kinds keep `configured`.
std::optional<int16_t> sdCardAnswer(uint16_t kind, std::span<uint8_t> stored, int16_t configured, std::ostream& log);

// Logs a restore request, which the engine takes whole: what the switcher
// does with it lies outside the stand-in.
void logServiceRequest(uint16_t kind, std::span<const uint8_t> bytes, std::ostream& log);

// Logs an alarm raised through the alarm service (its event's bytes): the
// panel's alarm lies outside the stand-in.
void logAlarm(std::span<const uint8_t, 3> bytes, std::ostream& log);

// Results of the card operations (the menus' texts for them).
enum SdCardResult : int16_t {
    kSdDone = 0,
    kSdInvalidRequest = -100,
    kSdInvalidFileType = -200,
    kSdInitialiseError = -1200,
    kSdDeleteError = -1300,
    kSdLoadError = -1400,
    kSdSaveError = -1500,
};

}  // namespace qvengine
