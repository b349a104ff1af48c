/*
 * Builds the default function lists for user buttons, GPI inputs and GPI outputs. Each public
 * function clears its list through a builder, adds names in id order and then fills the remaining
 * ids with unused entries. Entries are stored through addFunctionEntry, which keeps the valid bits
 * in step with them.
 */
#include "function_list.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "qvif_text.h"

namespace {

// The position of a name is its id, which the configuration records store, so inserting or
// reordering names changes what stored ids mean.
constexpr std::string_view kUserButtonFunctions[] = {
    "None",      "KEY PVW", "PinP PVW", "PinP1 PVW", "PinP2 PVW",  "DSK PVW",
    "GPII-EN",   "GPIO-EN", "SHIFT",    "AUX Trans", "PinP Trans", "EFFDSLV",
};

// GPI-Out ids 0..16; the tally rows and "Event MEM" follow.
constexpr std::string_view kGpiOutFunctions[] = {
    "No Assign", "AUTO",      "CUT",      "KEY ON",    "DSK ON",    "PinP1 ON",    "PinP2 ON",    "FTB ON",    "BKGD AUTO",
    "BKGD CUT",  "KEY AUTO",  "KEY CUT",  "KEY Trans", "DSK Trans", "PinP1 Trans", "PinP2 Trans", "FTB Trans",
};
// Each format yields 13 entries: RED takes ids 17..29, GRN 30..42 and AUX 43..55.
constexpr const char* kGpiOutTallies[] = {"RED Tly%d", "GRN Tly%d", "AUX Tly%d"};
constexpr int kTallies = 13;

// GPI-In ids 0..19; the AUX crosspoints and the tally disables follow.
constexpr std::string_view kGpiInFunctions[] = {
    "No Assign",  "AUTO",       "CUT",       "KEY ON",     "DSK ON",     "PinP1 ON",   "PinP2 ON",
    "FTB",        "BKGD AUTO",  "BKGD CUT",  "KEY AUTO",   "KEY CUT",    "REC Still1", "REC Still2",
    "REC Clip1",  "PLAY Clip1", "STOP Clip1", "REC Clip2", "PLAY Clip2", "STOP Clip2",
};
constexpr int kAuxCrosspoints = 24;
constexpr std::string_view kGpiInTallyDisables[] = {"RED Tly DSBL", "GRN Tly DSBL", "AUX Tly DSBL"};

// Builds a list in id order: each added function takes the next id.
class DefaultListBuilder {
public:
    explicit DefaultListBuilder(FunctionList& list) : list_(list) {
        list_ = FunctionList{};
        // A default entry has state 0, which counts as used, so each one must be marked unused
        // explicitly.
        for (FunctionEntry& entry : list_.entries) entry = unusedFunctionEntry();
    }

    void add(std::string_view name) {
        FunctionEntry entry;
        entry.state = 0;
        entry.id = static_cast<uint8_t>(next_);
        qvif::setRecordText(entry.name, name);
        addFunctionEntry(list_, next_++, entry);
    }
    void add(std::span<const std::string_view> names) {
        for (std::string_view name : names) add(name);
    }
    // Numbers run from 1 to count inclusive; the format must take exactly one int.
    void addNumbered(const char* format, int count) {
        for (int n = 1; n <= count; ++n) {
            char name[FunctionEntry::kNameSize];
            std::snprintf(name, sizeof name, format, n);
            add(name);
        }
    }
    // Every id left gets an unused entry, so that all valid bits end up set.
    void finish() {
        while (next_ < FunctionList::kEntries) addFunctionEntry(list_, next_++, unusedFunctionEntry());
    }

private:
    FunctionList& list_;
    unsigned next_ = 0;
};

}  // namespace

void addFunctionEntry(FunctionList& list, unsigned id, const FunctionEntry& entry) {
    // The mask has room for 128 bits but there are only 100 entries, so ids 100..127 would find a
    // bit and no entry.
    if (id >= FunctionList::kEntries) return;
    std::memcpy(&list.entries[id], &entry, sizeof entry);
    // Id 43, for example, is bit 11 of word 1.
    list.validMask[id / 32] |= 1u << (id % 32);
}

std::string functionName(const FunctionEntry& entry) {
    // A name that fills all 13 bytes is cut to 12 characters here.
    return qvif::recordText(entry.name).substr(0, FunctionEntry::kShownName);
}

void userButtonDefaultFunctions(FunctionList& list) {
    DefaultListBuilder builder(list);
    builder.add(kUserButtonFunctions);
    builder.finish();
}

void gpiInDefaultFunctions(FunctionList& list) {
    DefaultListBuilder builder(list);
    builder.add(kGpiInFunctions);
    // Takes ids 20..43, which puts the tally disables at 44..46.
    builder.addNumbered("AUX XPT%d", kAuxCrosspoints);
    builder.add(kGpiInTallyDisables);
    builder.finish();
}

void gpiOutDefaultFunctions(FunctionList& list) {
    DefaultListBuilder builder(list);
    builder.add(kGpiOutFunctions);
    for (const char* tally : kGpiOutTallies) builder.addNumbered(tally, kTallies);
    // Lands on id 56, right after the last AUX tally.
    builder.add("Event MEM");
    builder.finish();
}
