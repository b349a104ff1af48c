// The menus every video input page shows: "FS" and, on every page but the
// SDI IN1-4 page, the two up-converter menus.
#include <map>

#include "InputInternal.h"

namespace input {

// The delay list gets its initial value here but is not placed in the menu; show() does that once
// the channel is known.
MenuFs::MenuFs(int pageKind) : QvtkSubmenu("FS"), kind(pageKind) {
    QvifInputVideo defaults;
    setInputVideoDefaults(defaults);
    set(&fs, &mode);
    fs.setInitialValue(defaults.fs);
    delay.setInitialValue(defaults.fsDelay);
    buildModes();
    modes.fill(mode, defaults.fsMode, defaults.fsMode);
}

void MenuFs::buildModes() {
    // Reading a mode that has no entry yields false, so a mode counts as available unless
    // unavailableFsModes marks it. Each item carries its mode number, since positions shift when a
    // mode is left out: without mode 1, the second item stands for 2.
    std::map<int, bool> unavailable;
    unavailableFsModes(unavailable, kind, systemRecord().mode3D, format());
    modes.clear();
    for (int m = 0; m < kFsModeCount; ++m)
        if (!unavailable[m]) modes.add(kFsModeNames[m], m);
}

void MenuFs::valueChanged(int index) {
    switch (index) {
        case 0: return sendInputField(&QvifInputVideo::mask, kFsBit, &QvifInputVideo::fs, stateOf(fs), Pairing::Paired);
        case 1:
            return sendInputField(&QvifInputVideo::mask, kFsModeBit, &QvifInputVideo::fsMode, chosen(mode),
                                  Pairing::Paired);
        case kDelayPosition:
            // With no delay widget in place nothing is sent for it, and the input's report is
            // requested instead.
            if (!get(kDelayPosition)) break;
            return sendInputField(&QvifInputVideo::mask, kFsDelayBit, &QvifInputVideo::fsDelay, chosen(delay),
                                  Pairing::Alone);
        default: break;
    }
    askInput<QvifInputVideo>();
}

void MenuFs::show(const QvifInputVideo& r) {
    constexpr int kSdiIn7 = 6, kSdiIn8 = 7;
    // r.channel counts from 0, so 6 and 7 are SDI IN7 and SDI IN8. Both share a page with SDI IN5
    // and IN6, so the widget is placed or removed on each report.
    const bool hasDelay = r.channel == kSdiIn7 || r.channel == kSdiIn8;
    set(kDelayPosition, hasDelay ? &delay : nullptr);

    // 3D mode or format may have changed since the last report, so the items are rebuilt before
    // one is selected.
    buildModes();
    const int fallback = defaultFsMode(kind, systemRecord().mode3D, format());
    modes.fill(mode, fallback, r.fsMode);

    // Any one of these conditions shows FS as on, whatever the record says. With freeze 1 and fs
    // 0, the box is drawn ticked.
    const bool forcedOn = systemRecord().phaseSystem == 0 || r.freeze != 0 || r.fsMode != kFsNormal;
    const int shownFs = forcedOn ? 1 : r.fs;
    fs.setValue(shownFs);
    delay.selectValue(r.fsDelay);

    // In the SD formats only the composite board may switch its FS.
    const bool composite = kind == kPageComposite;
    // The conditional covers the whole right-hand side: a composite page in an SD format keeps FS
    // enabled even when forcedOn is true. Other pages lock it in SD formats, and outside SD
    // forcedOn alone decides.
    const bool fsOff = composite && isSdFormat() ? false : forcedOn || isSdFormat();
    fs.setEnabled(!fsOff);
    const bool modeOff = (is24psfFormat() && !is3DMode()) || isSdFormat() || r.freeze != 0;
    mode.setEnabled(!modeOff);
    // This follows the drawn state, not r.fs, so the delay stays editable while FS is forced on.
    delay.setEnabled(shownFs != 0);
}

void MenuUpConverter1::valueChanged(int index) {
    constexpr auto kBlock = &QvifInputVideo::upConverterMask;
    // List items count from 0 and the record's levels from 1: the third item, index 2, is sent as
    // 3, and show() subtracts the same base to select it again.
    const auto level = [](const QvtkListBoxEx& list) { return static_cast<uint8_t>(chosen(list) + kLevelIndexBase); };
    switch (index) {
        case 0: return sendInputField(kBlock, kUcScaleBit, &QvifInputVideo::ucScale, chosen(scale), Pairing::Paired);
        case 1:
            return sendInputField(kBlock, kUcMoveDetectBit, &QvifInputVideo::ucMoveDetect, level(moveDetect),
                                  Pairing::Paired);
        case 2: return sendInputField(kBlock, kUcSharpBit, &QvifInputVideo::ucSharp, level(sharp), Pairing::Paired);
        case 3: return sendInputField(kBlock, kUcSizeBit, &QvifInputVideo::ucSize, valueOf(size), Pairing::Paired);
        default: return askInput<QvifInputVideo>();
    }
}

bool upConverting(const QvifInputVideo& r) { return r.fsMode == kFsUpConvert || r.fsMode == kFsAuto; }

void MenuUpConverter1::show(const QvifInputVideo& r) {
    scale.selectValue(r.ucScale);
    moveDetect.selectValue(r.ucMoveDetect - kLevelIndexBase);
    sharp.selectValue(r.ucSharp - kLevelIndexBase);
    size.setValue(r.ucSize);
    // The whole menu needs both an up-converting FS mode on this input and a system format that
    // allows it.
    setAllEnabled(*this, upConverting(r) && upConvertsInFormat());
}

void MenuUpConverter2::valueChanged(int index) {
    constexpr auto kBlock = &QvifInputVideo::upConverterMask;
    if (index == 0)
        return sendInputField(kBlock, kEdgeCropPosBit, &QvifInputVideo::edgeCropPos, chosen(edgeCropPos),
                              Pairing::Paired);
    // The get() test holds only on pages built with a limiter. Anything else, including the empty
    // position 1, falls through to the request for a report.
    if (index == kLimiterPosition && get(kLimiterPosition))
        return sendInputField(kBlock, kLimiterBit, &QvifInputVideo::limiter, chosen(limiter), Pairing::Paired);
    askInput<QvifInputVideo>();
}

void MenuUpConverter2::show(const QvifInputVideo& r) {
    edgeCropPos.selectValue(r.edgeCropPos);
    limiter.selectValue(r.limiter);
    if (is24psfFormat() || isSdFormat()) return setAllEnabled(*this, false);
    // The crop position matters only while the scale is edge crop, so it needs that as well as an
    // up-converting mode. The limiter depends on the format alone.
    edgeCropPos.setEnabled(upConverting(r) && r.ucScale == kEdgeCrop);
    limiter.setEnabled(true);
}

}  // namespace input
