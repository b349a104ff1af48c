/*
 * Runs the chroma-key library for the engine: loads it at first use, applies its operations to a
 * synthetic frame and turns each outcome into a result code. Engine::keyerSees passes changed
 * fine-tuning offsets on to the sliders, and Engine::keyerResult carries out the command of a
 * stored record. Both work on the one PBSetup object inside Library, so its settings carry over
 * from one request to the next. loaded() has to succeed before lib_ is used. beforeLast_ holds the
 * settings that Undo puts back.
 */
#include "ChromaKeyer.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Engine.h"

#ifndef QV_KROMO_LIBRARY_PATH
#define QV_KROMO_LIBRARY_PATH "libkromo.so"
#endif

namespace qvengine {
namespace {

constexpr char kLibraryVariable[] = "QV_KROMO_LIBRARY";

// The frame: a green backing with noise and a red object standing on the
// bottom edge, from 40 % to 65 % of the width and from a quarter of the
// height down.
constexpr uint8_t kBacking8[3] = {40, 200, 60};
constexpr uint8_t kObject8[3] = {200, 70, 60};
// The largest deviation in 8-bit steps, both ways: a level of 200 gives 194 to 206.
constexpr int kNoise = 6;
constexpr int kObjectLeft = ChromaKeyer::kFrameWidth * 40 / 100;
constexpr int kObjectRight = ChromaKeyer::kFrameWidth * 65 / 100;
constexpr int kObjectTop = ChromaKeyer::kFrameHeight / 4;

// The colour analysis of Auto Compute works in a buffer of this size.
constexpr long kWorkBytes = 7782400;
constexpr int kAutoComputeStep = 1;

uint16_t noisy(uint8_t level, uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, so the value is taken from bit 8 up. Modulo
    // 13 gives 0 to 12, and less 6 that is -6 to 6.
    const int noise = int((seed >> 8) % uint32_t(2 * kNoise + 1)) - kNoise;
    return uint16_t(std::clamp(level + noise, 0, 255) << 8);
}

std::vector<pixeli> makeFrame() {
    std::vector<pixeli> frame(size_t(ChromaKeyer::kFrameWidth) * ChromaKeyer::kFrameHeight);
    // A fixed start value makes the frame the same in every run, as long as pixels and channels
    // are filled in this order.
    uint32_t seed = 1;
    for (int y = 0; y < ChromaKeyer::kFrameHeight; ++y) {
        for (int x = 0; x < ChromaKeyer::kFrameWidth; ++x) {
            const bool object = x >= kObjectLeft && x < kObjectRight && y >= kObjectTop;
            const uint8_t* c = object ? kObject8 : kBacking8;
            pixeli& p = frame[size_t(y) * ChromaKeyer::kFrameWidth + size_t(x)];
            p.R = noisy(c[0], seed);
            p.G = noisy(c[1], seed);
            p.B = noisy(c[2], seed);
            p.spare = 0;
        }
    }
    return frame;
}

// One axis of the sample area in frame pixels: [first, end), clipped to the
// frame; empty when it lies outside.
void areaAxis(uint32_t at, uint32_t length, int pixels, int& first, int& count) {
    // Both ends are scaled from their own position and rounded down, so areas that adjoin in units
    // also adjoin in pixels.
    const uint32_t begin = std::min<uint32_t>(at * uint32_t(pixels) / ChromaKeyer::kAreaUnits, uint32_t(pixels));
    const uint32_t end = std::min<uint32_t>((at + length) * uint32_t(pixels) / ChromaKeyer::kAreaUnits, uint32_t(pixels));
    first = int(begin);
    // An area wholly beyond the edge has both ends clipped to the same pixel, which leaves a count
    // of 0; the comparison keeps the unsigned difference from wrapping.
    count = int(end > begin ? end - begin : 0);
}

// libkromo's members are non-virtual: under the Itanium C++ ABI (this
// machine and the board's ARM EABI) each is a plain function whose first
// argument is the object, and the engine resolves them by their symbols.
template <class Result, class... Args>
using Member = Result (*)(PBSetup*, Args...);
using SampleOperation = Member<int, pixeli*, int, int>;
using Slider = Member<int, float>;

// The sample operations in the order of the record's sample modes 0..13.
constexpr const char* kSampleSymbols[] = {
    "_ZN7PBSetup20P_Op_Select_BG_ColorEPK6pixeliii", "_ZN7PBSetup19P_Op_Clean_BG_NoiseEP6pixeliii",
    "_ZN7PBSetup19P_Op_Clean_FG_NoiseEP6pixeliii",   "_ZN7PBSetup17P_Op_Spill_SpongeEP6pixeliii",
    "_ZN7PBSetup16P_Op_Spill_MinusEPK6pixeliii",     "_ZN7PBSetup15P_Op_Spill_PlusEPK6pixeliii",
    "_ZN7PBSetup16P_Op_Matte_MinusEPK6pixeliii",     "_ZN7PBSetup15P_Op_Matte_PlusEPK6pixeliii",
    "_ZN7PBSetup17P_Op_Detail_MinusEPK6pixeliii",    "_ZN7PBSetup16P_Op_Detail_PlusEPK6pixeliii",
    "_ZN7PBSetup17P_Op_Matte_SpongeEP6pixeliii",     "_ZN7PBSetup18P_Op_Make_FG_TransEP6pixeliii",
    "_ZN7PBSetup19P_Op_Restore_DetailEP6pixeliii",   "_ZN7PBSetup16P_Op_Fine_TuningEPK6pixeliii",
};
constexpr int kSampleModes = int(std::size(kSampleSymbols));
// The sample mode indexes the table directly. This stops the build when the table and the modes
// differ in number, but not when two entries are swapped.
static_assert(kSampleModes == QvifChromaKey::kSampleFineTuning + 1);

// The fine-tuning offsets (-1000..1000) and the sliders (0..1) they move.
constexpr int kOffsetLimit = 1000;
enum : int { kSpillBit = 4, kTransBit = 5, kDetailBit = 6 };
struct SliderOffset {
    int bit;
    int16_t QvifChromaKey::* offset;
    const char* symbol;
};
constexpr SliderOffset kSliders[] = {
    {kSpillBit, &QvifChromaKey::spill, "_ZN7PBSetup30P_Fine_Tuning_Large_poly_SpillEf"},
    {kTransBit, &QvifChromaKey::trans, "_ZN7PBSetup28P_Fine_Tuning_Med_poly_TransEf"},
    {kDetailBit, &QvifChromaKey::detail, "_ZN7PBSetup31P_Fine_Tuning_Small_poly_DetailEf"},
};

template <class Fn>
bool resolve(void* handle, const char* symbol, Fn& out) {
    void* address = dlsym(handle, symbol);
    if (!address) return false;
    static_assert(sizeof out == sizeof address);
    // dlsym returns an object pointer; copying its bits gives the function pointer without a
    // direct cast between the two kinds. A missing symbol leaves out unchanged.
    std::memcpy(&out, &address, sizeof out);
    return true;
}

QvifChromaKey recordOf(std::span<const uint8_t> bytes) {
    QvifChromaKey r;
    // A short span leaves the record's remaining members as they were initialised, and bytes
    // beyond the record are ignored.
    std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
    return r;
}

}  // namespace

// Keeps together what depends on one loaded library: the handle, the functions found in it, the
// setup object and the buffers. The function pointers are good only while the handle is open.
struct ChromaKeyer::Library {
    ~Library() {
        if (handle) dlclose(handle);
    }
    PBSetup* setup() { return reinterpret_cast<PBSetup*>(object); }

    std::string path;
    void* handle = nullptr;
    // Raw storage, since the constructor too is reached through a symbol. Its size comes from the
    // header's PBSetup, which must therefore match the library's own layout.
    alignas(PBSetup) unsigned char object[sizeof(PBSetup)] = {};
    Member<void> construct = nullptr;
    Member<int> init = nullptr;
    Member<int, P_Data_QVSW*> get = nullptr;
    Member<int, const P_Data_QVSW*> set = nullptr;
    Member<int, float, float, int, int, pixeli*, int, pixeli*, double*, long> autoCompute = nullptr;
    SampleOperation sample[kSampleModes] = {};
    Slider slider[std::size(kSliders)] = {};
    std::vector<double> work;
    std::vector<pixeli> scratch;
    // The frame the operations look at; made with the library, as only the
    // library's operations read it.
    std::vector<pixeli> frame;

    // Every symbol the engine uses; the name of the first one missing.
    const char* resolveAll() {
        if (!resolve(handle, "_ZN7PBSetupC1Ev", construct)) return "_ZN7PBSetupC1Ev";
        if (!resolve(handle, "_ZN7PBSetup6P_InitEv", init)) return "_ZN7PBSetup6P_InitEv";
        if (!resolve(handle, "_ZN7PBSetup16P_Param_QVSW_GetEP11P_Data_QVSW", get)) return "P_Param_QVSW_Get";
        if (!resolve(handle, "_ZN7PBSetup16P_Param_QVSW_SetEPK11P_Data_QVSW", set)) return "P_Param_QVSW_Set";
        if (!resolve(handle, "_ZN7PBSetup16P_Op_AutoComputeEffiiP6pixeliiS1_Pdl", autoCompute)) return "P_Op_AutoCompute";
        for (int m = 0; m < kSampleModes; ++m)
            if (!resolve(handle, kSampleSymbols[m], sample[m])) return kSampleSymbols[m];
        for (size_t s = 0; s < std::size(kSliders); ++s)
            if (!resolve(handle, kSliders[s].symbol, slider[s])) return kSliders[s].symbol;
        return nullptr;
    }
};

ChromaKeyer::ChromaKeyer(std::ostream& log) : log_(log) {}

// Defined here because Library is a complete type only in this file, and destroying lib_ needs
// that.
ChromaKeyer::~ChromaKeyer() = default;

std::string ChromaKeyer::libraryPath() {
    const char* set = std::getenv(kLibraryVariable);
    // A variable that is set but empty counts as not set.
    return set && *set ? set : QV_KROMO_LIBRARY_PATH;
}

bool ChromaKeyer::loaded() {
    if (tried_) return lib_ != nullptr;
    // Marked before the attempt, so a failure is logged once and later calls return false without
    // trying again.
    tried_ = true;
    auto lib = std::make_unique<Library>();
    lib->path = libraryPath();
    // RTLD_NOW makes an unresolved function fail here and not in the middle of an operation;
    // RTLD_LOCAL keeps the library's symbols from serving others loaded later.
    lib->handle = dlopen(lib->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib->handle) {
        log_ << "qvengine: cannot load the chroma-key library: " << dlerror() << "\n";
        return false;
    }
    if (const char* missing = lib->resolveAll()) {
        log_ << "qvengine: " << lib->path << " lacks " << missing << "\n";
        // lib goes out of scope here, and its destructor closes the handle again.
        return false;
    }
    lib->construct(lib->setup());
    lib->work.resize(size_t(kWorkBytes) / sizeof(double));
    lib->frame = makeFrame();
    lib->scratch.resize(lib->frame.size());
    // Gives Undo something to restore before the first operation: the settings of a newly
    // constructed setup.
    lib->get(lib->setup(), &beforeLast_);
    // Handed over last, so a non-null lib_ means that all the steps above succeeded. The setup
    // object keeps its address; only the pointer to Library moves.
    lib_ = std::move(lib);
    return true;
}

std::optional<P_Data_QVSW> ChromaKeyer::setup() {
    if (!loaded()) return std::nullopt;
    P_Data_QVSW d;
    lib_->get(lib_->setup(), &d);
    return d;
}

std::array<float, 3> ChromaKeyer::backing() {
    const auto d = setup();
    if (!d) return {};
    return {d->backing_color[0], d->backing_color[1], d->backing_color[2]};
}

std::array<uint16_t, 3> ChromaKeyer::frameBacking() const {
    return {uint16_t(kBacking8[0] << 8), uint16_t(kBacking8[1] << 8), uint16_t(kBacking8[2] << 8)};
}

// Overwrites the single snapshot, so there is one level of undo.
void ChromaKeyer::keepForUndo() { lib_->get(lib_->setup(), &beforeLast_); }

void ChromaKeyer::fieldsChanged(const QvifChromaKey& stored, uint32_t changed) {
    if (stored.sampleMode != QvifChromaKey::kSampleFineTuning) return;
    const bool any = std::any_of(std::begin(kSliders), std::end(kSliders),
                                 [&](const SliderOffset& s) { return changed & (1u << s.bit); });
    // The bits are checked first, so a change to other fields does not load the library.
    if (!any || !loaded()) return;
    for (size_t s = 0; s < std::size(kSliders); ++s) {
        if (!(changed & (1u << kSliders[s].bit))) continue;
        const int offset = std::clamp(int(stored.*kSliders[s].offset), -kOffsetLimit, kOffsetLimit);
        // Maps -1000..1000 onto 0..1: -1000 gives 0, 0 gives 0.5 and 250 gives 1250 / 2000 =
        // 0.625.
        lib_->slider[s](lib_->setup(), float(offset + kOffsetLimit) / float(2 * kOffsetLimit));
    }
}

// Returns a copy, so an operation that writes to its pixels leaves the frame itself unchanged.
// width and height are set even when the result is empty.
std::vector<pixeli> ChromaKeyer::area(const QvifChromaKey& stored, int& width, int& height) const {
    int left = 0, top = 0;
    areaAxis(stored.sampleArea[QvifChromaKey::kAreaX], stored.sampleArea[QvifChromaKey::kAreaWidth], kFrameWidth, left,
         width);
    areaAxis(stored.sampleArea[QvifChromaKey::kAreaY], stored.sampleArea[QvifChromaKey::kAreaHeight], kFrameHeight, top,
         height);
    std::vector<pixeli> out;
    out.reserve(size_t(width) * size_t(height));
    for (int y = top; y < top + height; ++y) {
        const auto row = lib_->frame.begin() + std::ptrdiff_t(y) * kFrameWidth + left;
        out.insert(out.end(), row, row + width);
    }
    return out;
}

int16_t ChromaKeyer::sample(const QvifChromaKey& stored) {
    if (stored.sampleMode >= kSampleModes) return kUnknown;
    int width = 0, height = 0;
    std::vector<pixeli> pixels = area(stored, width, height);
    // An empty area (outside the frame) goes to the library as it is: the
    // library refuses it.
    return lib_->sample[stored.sampleMode](lib_->setup(), pixels.empty() ? nullptr : pixels.data(), width, height) == 0
               ? QvifChromaKey::kOperationComplete
               : kRefused;
}

int16_t ChromaKeyer::carryOut(const QvifChromaKey& stored) {
    if (!loaded()) return kNoLibrary;
    PBSetup* s = lib_->setup();
    P_Data_QVSW before;
    // Taken before the operation runs; it replaces beforeLast_ only on success, so a refused
    // operation does not cost the earlier undo point.
    lib_->get(s, &before);
    int16_t result = kUnknown;
    switch (static_cast<ChromaKeyOperation>(stored.operation.command)) {
        case ChromaKeyOperation::AutoCompute:
            result = lib_->autoCompute(s, 0.0f, 0.0f, kFrameWidth, kFrameHeight, lib_->frame.data(), kAutoComputeStep,
                                       lib_->scratch.data(), lib_->work.data(), kWorkBytes) == 0
                         ? QvifChromaKey::kOperationComplete
                         : kRefused;
            break;
        case ChromaKeyOperation::Reset:
            lib_->init(s);
            result = QvifChromaKey::kOperationComplete;
            break;
        case ChromaKeyOperation::Undo:
            // Restores the snapshot and returns without renewing it, so a second Undo restores the
            // same settings. Slider moves made since the last operation are undone too, as they
            // take no snapshot of their own.
            lib_->set(s, &beforeLast_);
            return QvifChromaKey::kOperationComplete;
        case ChromaKeyOperation::Sample: result = sample(stored); break;
    }
    // Undo goes back to before the last operation that changed something.
    if (result == QvifChromaKey::kOperationComplete) beforeLast_ = before;
    return result;
}

std::string ChromaKeyer::describe() {
    std::ostringstream out;
    const auto d = setup();
    if (!d) {
        out << "keyer: no chroma-key library (" << libraryPath() << ")\n";
        return out.str();
    }
    const auto frame = frameBacking();
    out << "keyer: " << lib_->path << "\n";
    out << "backing colour " << d->backing_color[0] << " " << d->backing_color[1] << " " << d->backing_color[2]
        << " (the frame's backing " << frame[0] << " " << frame[1] << " " << frame[2] << ")\n";
    const struct {
        const char* name;
        const float* radii;
    } shapes[] = {{"inner", d->inner_radius}, {"middle", d->mid_radius}, {"outer", d->outer_radius}};
    for (const auto& shape : shapes) {
        const auto [low, high] = std::minmax_element(shape.radii, shape.radii + kKromoDirections);
        double sum = 0;
        for (int i = 0; i < kKromoDirections; ++i) sum += shape.radii[i];
        out << shape.name << " shape radii " << *low << " .. " << *high << ", mean " << sum / kKromoDirections
            << "\n";
    }
    return out.str();
}

// ---- the engine's side ----

void Engine::keyerSees(const qvif::RecordInfo& info, std::span<const uint8_t> stored,
                       std::span<const uint32_t> applied) {
    // The first mask word holds the changed fields and the second the command bits, so both must
    // be there.
    if (info.kind != QvifChromaKey::wireKind || applied.size() < 2) return;
    // A request with a command is the command's; its offsets are the zeros
    // every operation sends.
    if (applied[1] & CommandBlock::kCommand) return;
    keyer_->fieldsChanged(recordOf(stored), applied[0]);
}

int16_t Engine::keyerResult(const qvif::RecordInfo& info, std::span<const uint8_t> stored, int16_t configured) {
    // The library runs only when the record is a chroma key and the configured answer is success;
    // a configured failure is returned as it is, and the keyer's settings stay untouched.
    if (info.kind != QvifChromaKey::wireKind || configured != successCode(info.kind)) return configured;
    return keyer_->carryOut(recordOf(stored));
}

}  // namespace qvengine
