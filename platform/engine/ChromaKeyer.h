// The engine's chroma keyer: libkromo loaded with dlopen as the board's
// engine loads it, one set-up, and a built-in green-screen frame that the
// operations sample. It carries out the QvifChromaKey commands (Auto
// Compute, Reset, Undo, Sample) and the fine-tuning offsets; nothing else of
// a real keyer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kromo/kromo.h"
#include "qvif_chroma_key.h"

namespace qvengine {

class ChromaKeyer {
public:
    // Results besides the record's success (1).
    static constexpr int16_t kRefused = -2;    // the library refused the operation's arguments
    static constexpr int16_t kNoLibrary = -3;  // libkromo could not be loaded
    static constexpr int16_t kUnknown = -4;    // a command or sample mode the keyer does not know

    // The built-in frame, and the sample area's units across it: the area
    // (x, y, width, height) covers x / 10000 to (x + width) / 10000 of the
    // frame's width from the left, and likewise from the top.
    static constexpr int kFrameWidth = 320;
    static constexpr int kFrameHeight = 180;
    static constexpr int kAreaUnits = 10000;

    explicit ChromaKeyer(std::ostream& log);
    ~ChromaKeyer();
    ChromaKeyer(const ChromaKeyer&) = delete;
    ChromaKeyer& operator=(const ChromaKeyer&) = delete;

    // QV_KROMO_LIBRARY, else the libkromo.so built with the engine.
    static std::string libraryPath();

    // A request without a command changed these fields of the stored record
    // (the record's mask bits): in sample mode 13 the fine-tuning offsets move
    // the library's sliders.
    void fieldsChanged(const QvifChromaKey& stored, uint32_t changed);
    // Carries out the stored record's command; gives the record's result.
    int16_t carryOut(const QvifChromaKey& stored);

    // What the console shows and checks. The first call loads the library.
    std::string describe();
    bool loaded();
    // The set-up's backing colour, and the frame's (16-bit scale).
    std::array<float, 3> backing();
    std::array<uint16_t, 3> frameBacking() const;
    // The compact form of the set-up (its backing colour, flags and radii).
    std::optional<P_Data_QVSW> setup();

private:
    struct Library;

    int16_t sample(const QvifChromaKey& stored);
    std::vector<pixeli> area(const QvifChromaKey& stored, int& width, int& height) const;
    void keepForUndo();

    std::ostream& log_;
    std::unique_ptr<Library> lib_;
    bool tried_ = false;
    P_Data_QVSW beforeLast_{};
};

}  // namespace qvengine
