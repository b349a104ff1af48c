// The short names of the switcher's signals, as the crosspoint status page
// and the status drawings show them in a crosspoint's cell.
#pragma once

#include <cstdint>

namespace qvif {

struct SignalShortName {
    uint8_t id;
    const char* name;
};

inline constexpr SignalShortName kSignalShortNames[] = {
    {32, "IN1"},  {33, "IN2"},  {34, "IN3"},  {35, "IN4"},  {36, "IN5"},  {37, "IN6"},  {38, "IN7"},
    {39, "IN8"},  {40, "DVI"},  {41, "A1"},   {42, "A2"},   {43, "B1"},   {44, "B2"},   {48, "CBAR"},
    {49, "CBD1"}, {50, "CBD2"}, {51, "BLK"},  {56, "ST1V"}, {57, "ST1K"}, {58, "ST2V"}, {59, "ST2K"},
    {60, "CL1V"}, {61, "CL1K"}, {62, "CL2V"}, {63, "CL2K"}, {66, "KOUT"}, {67, "CLN"},  {69, "MPV"},
    {70, "LRmk"}, {73, "None"}, {96, "AUX1"}, {97, "AUX2"}, {98, "AUX3"}, {99, "AUX4"},
};

// An id without a short name (0 among them) shows an empty cell.
constexpr const char* signalShortName(int id) {
    for (const SignalShortName& s : kSignalShortNames)
        if (s.id == id) return s.name;
    return "";
}

}  // namespace qvif
