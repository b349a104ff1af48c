/*
 * Edits the plug-in slots and function lists in the engine's stored records, driven by console
 * words or by an answered delete command. A plug-in change follows one path: storedPlugins copies
 * the record out, the caller edits entries, and storeAndReport writes it back and reports the
 * slots named. A slot's start state links the functions: install sets it to starting, progress
 * moves it on to ready, readyPluginName gives a name in that last state alone, and commandAnswered
 * empties the slot.
 */
#include "PluginSlots.h"

#include <cstring>
#include <string_view>

#include "FieldValues.h"
#include "function_list.h"
#include "qvif_plugin.h"
#include "qvif_text.h"

namespace qvengine {
namespace {

constexpr size_t kEntrySize = sizeof(PluginEntry);
constexpr int kFirstPluginMenu = 30;  // slot k's own menu is 30 + k
// Entries follow one another from here, so slot k begins at kFirstEntry + k * kEntrySize.
constexpr size_t kFirstEntry = offsetof(QvifPlugin, entry);

// The result of the lookup is used without a test: the engine's catalog must contain the plug-in
// record.
const qvif::RecordInfo& pluginInfo(const Engine& engine) { return *qvif::findRecord(QvifPlugin::wireKind, engine.catalog()); }


// The stored plug-in record, edited as a record and written back whole.
QvifPlugin storedPlugins(const Engine& engine) {
    // Stays at its defaults if the engine's bytes do not have the record's size; storeAndReport
    // then refuses to write it back.
    QvifPlugin r;
    const auto bytes = engine.stored(QvifPlugin::wireKind);
    if (bytes.size() == sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}

// Writes the slots back and reports them with their name, enable, version
// and start state bits.
void storeAndReport(Engine& engine, const QvifPlugin& r, std::span<const int> slots) {
    std::span<uint8_t> bytes = engine.stored(QvifPlugin::wireKind);
    if (bytes.size() != sizeof r) return;
    std::memcpy(bytes.data(), &r, sizeof r);
    const qvif::RecordInfo& info = pluginInfo(engine);
    std::vector<uint32_t> masks(info.masks.size(), 0);
    for (int k : slots) {
        // A mask is known by its byte offset in the record, so the offsets of the slot's two masks
        // are worked out and looked up in the record's list. For slot 2 they lie two entry sizes
        // beyond those of slot 0.
        const uint16_t blockA = uint16_t(kFirstEntry + kEntrySize * size_t(k) + offsetof(PluginEntry, mask));
        const uint16_t blockC = uint16_t(kFirstEntry + kEntrySize * size_t(k) + offsetof(PluginEntry, startMask));
        for (size_t i = 0; i < info.masks.size(); ++i) {
            if (info.masks[i] == blockA)
                masks[i] |= PluginEntry::kPluginName | PluginEntry::kEnable | PluginEntry::kPluginVersion;
            if (info.masks[i] == blockC) masks[i] |= PluginEntry::kStartState;
        }
    }
    // Sent once after the loop, so several changed slots share one report.
    engine.report(info, 0, masks);
}

// plugin <slot> <name> <version>: a plug-in file in the slot, starting.
std::string install(Engine& engine, std::span<const std::string> w) {
    // A wrong number of words gives no slot, so w[1] is not read and the usage line below answers
    // for it.
    const auto slot = w.size() == 4 ? parseInt(w[1]) : std::nullopt;
    if (!slot || *slot < 0 || *slot >= int(QvifPlugin::kSlots)) return "usage: plugin <slot 0-9> <name> <version>";
    // Equal length is refused as well, which leaves a byte for the closing zero.
    if (w[2].size() >= PluginEntry::kNameSize) return "a plug-in name has at most 12 characters";
    if (w[3].size() >= PluginEntry::kVersionSize) return "a plug-in version has at most 4 characters";
    QvifPlugin r = storedPlugins(engine);
    PluginEntry& e = r.entry[*slot];
    qvif::setRecordText(e.pluginName, w[2]);
    qvif::setRecordText(e.pluginVersion, w[3]);
    e.enable = 1;
    // Installing over a used slot starts it again from the first step, whatever state it was in.
    e.startState = PluginEntry::kStarting;
    const int slots[] = {*slot};
    storeAndReport(engine, r, slots);
    return {};
}

// plugin progress: each starting slot goes one step on, 1001 to 1002 to
// 1000, as the switcher reports a start.
std::string progress(Engine& engine) {
    QvifPlugin r = storedPlugins(engine);
    std::vector<int> slots;
    for (int k = 0; k < int(QvifPlugin::kSlots); ++k) {
        int16_t& state = r.entry[k].startState;
        // The else keeps a slot from passing through two steps in one call. Slots in other states
        // are skipped and not reported.
        if (state == PluginEntry::kStarting) state = PluginEntry::kStartingKept;
        else if (state == PluginEntry::kStartingKept) state = PluginEntry::kReady;
        else continue;
        slots.push_back(k);
    }
    if (slots.empty()) return "no plug-in is starting";
    storeAndReport(engine, r, slots);
    return {};
}

// Ties the word typed at the console to the kind of the record that holds the list.
struct ListName {
    const char* name;
    uint16_t kind;
};
constexpr ListName kLists[] = {
    {"UserButton", QvifUserButtonFunctionList::wireKind},
    {"GpiIn", QvifGpiInFunctionList::wireKind},
    {"GpiOut", QvifGpiOutFunctionList::wireKind},
};

// function <UserButton|GpiIn|GpiOut> <id> <state> [name]: one entry of a
// function list, then the whole list reported.
std::string function(Engine& engine, std::span<const std::string> w) {
    constexpr char kUsage[] = "usage: function <UserButton|GpiIn|GpiOut> <id 0-99> <state> [name]";
    if (w.size() != 4 && w.size() != 5) return kUsage;
    const ListName* list = nullptr;
    for (const ListName& l : kLists)
        if (w[1] == l.name) list = &l;
    const auto id = parseInt(w[2]);
    const auto state = parseInt(w[3]);
    // The id is used as an index and the state is cut to 16 bits further down, so both are checked
    // first.
    if (!list || !id || !state || *id < 0 || *id >= int(FunctionList::kEntries) || *state < INT16_MIN ||
        *state > INT16_MAX)
        return kUsage;
    if (w.size() == 5 && w[4].size() >= FunctionEntry::kNameSize) return "a function name has at most 12 characters";
    std::span<uint8_t> bytes = engine.stored(list->kind);
    FunctionList stored;
    if (bytes.size() != sizeof stored) return "the engine keeps no such list";
    std::memcpy(&stored, bytes.data(), sizeof stored);
    // Starts from the stored entry, so without a name on the command line the old name is kept.
    FunctionEntry entry = stored.entries[*id];
    entry.state = int16_t(*state);
    entry.id = uint8_t(*id);
    if (w.size() == 5) qvif::setRecordText(entry.name, w[4]);
    addFunctionEntry(stored, unsigned(*id), entry);
    std::memcpy(bytes.data(), &stored, sizeof stored);
    engine.reportAll(*qvif::findRecord(list->kind, engine.catalog()), 0);
    return {};
}

}  // namespace

// Empties a slot once its delete command has succeeded. The slot is worked out from where the
// command's mask lies in the record. Other kinds and failed commands change nothing.
void commandAnswered(Engine& engine, uint16_t kind, int, const CommandBlockLayout& block, int16_t result) {
    if (kind != QvifPlugin::wireKind || result != 0) return;
    const size_t commandAt = offsetof(PluginEntry, deleteCommand) + offsetof(CommandBlock, mask);
    // The offsets are unsigned, so a mask before the first delete command would wrap round to a
    // huge number in the subtraction.
    if (block.mask < kFirstEntry + commandAt) return;
    // For slot 2 the difference is 2 * kEntrySize, and the division gives 2 again.
    const size_t slot = (block.mask - kFirstEntry - commandAt) / kEntrySize;
    if (slot >= QvifPlugin::kSlots) return;
    QvifPlugin r = storedPlugins(engine);
    PluginEntry& e = r.entry[slot];
    // Cleared to the last byte, so nothing of the old name stays behind the terminator.
    std::memset(e.pluginName, 0, sizeof e.pluginName);
    std::memset(e.pluginVersion, 0, sizeof e.pluginVersion);
    e.enable = 0;
    e.startState = PluginEntry::kNoFile;
    const int slots[] = {int(slot)};
    storeAndReport(engine, r, slots);
}

std::optional<std::string> readyPluginName(const Engine& engine, int menuId) {
    // Checked before the subtraction: the id may come from the peer.
    if (menuId < kFirstPluginMenu || menuId >= kFirstPluginMenu + int(QvifPlugin::kSlots)) return std::nullopt;
    // Menu 33 belongs to slot 3.
    const int slot = menuId - kFirstPluginMenu;
    const PluginEntry& e = storedPlugins(engine).entry[slot];
    // A slot that is empty or still starting gives no name.
    if (e.startState != PluginEntry::kReady) return std::nullopt;
    return qvif::wire::readName(e.pluginName);
}

std::optional<std::string> switcherCommand(Engine& engine, std::span<const std::string> words) {
    if (words.empty()) return std::nullopt;
    if (words[0] == "function") return function(engine, words);
    if (words[0] != "plugin") return std::nullopt;
    // With exactly two words, progress is the command; other word counts go to install, which
    // checks them and answers with its usage line.
    if (words.size() == 2 && words[1] == "progress") return progress(engine);
    return install(engine, words);
}

const char* const kSwitcherHelp =
    "plugin <slot> <name> <ver>  a plug-in file in slot 0-9, reported as starting (1001)\n"
    "plugin progress             starting plug-ins go one step on: 1001 to 1002 to 1000 (ready)\n"
    "function <list> <id> <state> [name]  an entry of the UserButton, GpiIn or GpiOut function list\n";

}  // namespace qvengine
