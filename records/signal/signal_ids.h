// The one-byte ids of the switcher's video signals, shared by the
// crosspoint, multi-view and output records, and the two ordered tables
// from which the crosspoint and multi-view lists are built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum SignalId : uint8_t {
    kSignalSdiIn1 = 32,  // .. kSignalSdiIn1 + 7 for SDI IN8
    kSignalDviIn = 40,
    kSignalInA1 = 41,
    kSignalInA2 = 42,
    kSignalInB1 = 43,
    kSignalInB2 = 44,
    kSignalCbar = 48,
    kSignalCbgd1 = 49,
    kSignalCbgd2 = 50,
    kSignalBlack = 51,
    kSignalStill1V = 56,
    kSignalStill1K = 57,
    kSignalStill2V = 58,
    kSignalStill2K = 59,
    kSignalClip1V = 60,
    kSignalClip1K = 61,
    kSignalClip2V = 62,
    kSignalClip2K = 63,
    kSignalPgm = 64,
    kSignalPvw = 65,
    kSignalKeyOut = 66,
    kSignalCln = 67,
    kSignalMv = 68,  // outputs only
    kSignalMemPvw = 69,
    kSignalLrmark = 70,
    kSignalNone = 73,
    kSignalProcFg = 74,  // outputs only
    kSignalAux1 = 96,    // .. kSignalAux1 + 3 for AUX4
    kSignalClock = 100,
};

// An ordered list of signals: parallel arrays of ids and names. Ids come
// from the peer, so every lookup is bounded and says when it finds nothing.
struct SignalTable {
    std::span<const int32_t> ids;
    std::span<const char* const> names;

    // The list position of a signal id, or -1.
    constexpr int indexOf(int id) const {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return int(i);
        return -1;
    }
    // The name at a list position, or "" outside the list.
    constexpr const char* nameAt(int index) const {
        if (index < 0 || size_t(index) >= names.size()) return "";
        return names[size_t(index)];
    }
    // The id at a list position, or -1 outside the list.
    constexpr int idAt(int index) const {
        if (index < 0 || size_t(index) >= ids.size()) return -1;
        return ids[size_t(index)];
    }
    constexpr const char* nameOf(int id) const { return nameAt(indexOf(id)); }
    constexpr int size() const { return int(ids.size()); }
};

// The signals a crosspoint button can carry. The last one, Lrmark, is never
// offered.
inline constexpr int32_t kXptSignalIds[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 51, 49,
                                            50, 48, 56, 57, 58, 59, 60, 61, 62, 63, 69, 67, 66, 73, 70};
inline constexpr const char* kXptSignalNames[] = {
    "SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4", "SDI IN5", "SDI IN6", "SDI IN7", "SDI IN8", "DVI IN",  "IN-A1",
    "IN-A2",   "IN-B1",   "IN-B2",   "Black",   "CBGD1",   "CBGD2",   "CBAR",    "Still1V", "Still1K", "Still2V",
    "Still2K", "Clip1V",  "Clip1K",  "Clip2V",  "Clip2K",  "MEM-PVW", "CLN",     "KeyOut",  "None",    "Lrmark"};
static_assert(std::size(kXptSignalIds) == 30 && std::size(kXptSignalNames) == 30);
inline constexpr SignalTable xptSignalTable{kXptSignalIds, kXptSignalNames};

// The signals a multi-view position can show.
inline constexpr int32_t kMvSignalIds[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 49, 50, 56,
                                           57, 58, 59, 60, 61, 62, 63, 64, 65, 69, 66, 96, 97, 98, 99, 100};
inline constexpr const char* kMvSignalNames[] = {
    "SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4", "SDI IN5", "SDI IN6", "SDI IN7", "SDI IN8",
    "DVI IN",  "IN-A1",   "IN-A2",   "IN-B1",   "IN-B2",   "CBGD1",   "CBGD2",   "Still1V",
    "Still1K", "Still2V", "Still2K", "Clip1V",  "Clip1K",  "Clip2V",  "Clip2K",  "PGM",
    "PVW",     "MEM-PVW", "KeyOut",  "AUX1",    "AUX2",    "AUX3",    "AUX4",    "Clock"};
static_assert(std::size(kMvSignalIds) == 32 && std::size(kMvSignalNames) == 32);
inline constexpr SignalTable mvSignalTable{kMvSignalIds, kMvSignalNames};
