// Where the SD card is: the folder that holds the card's nine folders, one
// per file-type code. On the board it is the card's mount point; here it is
// a setting (QV_SD_CARD, default /mnt/sd) shared by the toolkit's file list
// and the engine stand-in, so that tests and the run command can point both
// at a folder of their own.
#pragma once

#include <string>

// The card folder: QV_SD_CARD when set and not empty, else /mnt/sd, until
// setSdCardFolder changes it.
const std::string& sdCardFolder();
void setSdCardFolder(const std::string& folder);

// The folder of a file-type code inside the card folder ("" for "All",
// whose saves lie in the card folder itself); nullptr outside 0-8.
const char* sdTypeFolder(int fileType);
// The full path of a type's folder; empty outside 0-8.
std::string sdTypePath(int fileType);

// A name that stays inside its folder: 1-12 characters, printable, no "/",
// no "..", not starting with a point.
bool isPlainCardName(const char* name, size_t bound);
