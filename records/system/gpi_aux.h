// AUX bus codes of the GPI records' auxSelect and auxTallySelect.
#pragma once

#include <cstdint>

enum GpiAuxBus : uint8_t { kGpiAux1 = 0x60, kGpiAux2 = 0x61, kGpiAux3 = 0x62, kGpiAux4 = 0x63 };
