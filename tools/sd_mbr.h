// The card's master boot record: one partition from the chosen start to the
// last sector.
#pragma once

#include "sd_card_io.h"

#include <cstdint>

namespace sd {

inline constexpr int kMbrBytes = 512;

// Cylinder/head/sector address of sector `sector`; 0xFE 0xFF 0xFF beyond
// cylinder 1023.
void lba_to_chs(unsigned long sector, int heads, int sectors, uint8_t address[3]);

void build_mbr(uint8_t mbr[kMbrBytes], int heads, int sectors, int start, uint8_t type, unsigned long total);

// Writes the MBR and has the kernel reread it, or with `check` compares the
// card's MBR with the one it would write.
int fdisk(CCardIo& io, int fd, int heads, int sectors, int start, char type, unsigned long total, int check);

}  // namespace sd
