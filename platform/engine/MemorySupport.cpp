/*
 * Keeps the registers and timeline of the shot and event memories in step with the records the
 * engine stores. A command answered with success runs through carryOut, which copies the record
 * out, lets Carry change the copy and the MemoryBank, and copies it back with mask bits for the
 * changes. Console words come in through memoryCommand and change the same bank or record, then
 * report the record. memoryTables packs the bank's rows and timeline into messages, so the bank
 * must be changed before the report that is to show it.
 */
#include "MemorySupport.h"

#include <cstddef>
#include <cstring>
#include <ostream>

#include "FieldValues.h"
#include "memory_records.h"
#include "qvif_text.h"
#include "wire/wire.h"

namespace qvengine {

namespace {

constexpr int kRegisters = int(kMemoryStatusRows);

// The command numbers of each memory; -1 where it has no such command.
struct MemoryCodes {
    // One set of numbers per memory lets Carry::run serve both records with the same code.
    int copy, rename, store, recallPgm, recallMemPvw, nextStep, endRecall, remove, undo;
    int enterEdit, leaveEdit, setDuration;
};
// The values are matched by position, so their order must follow the fields of MemoryCodes.
constexpr MemoryCodes kShotCodes{kShotCopy,      kShotRename,   kShotStore,  kShotRecallPgm, kShotRecallMemPvw,
                                 kShotNextStep,  kShotEndRecall, kShotDelete, kShotUndoDelete, -1, -1, -1};
constexpr MemoryCodes kEventCodes{kEventCopy,     kEventRename,     kEventStore,  kEventRecallPgm,
                                  kEventRecallMemPvw, kEventNextStep, kEventEndRecall, kEventDelete,
                                  kEventUndo,     kEventEnterEdit,  kEventLeaveEdit, kEventSetDuration};

// The recall states the engine's replies carry: the first step of a recall
// into PGM, of one into MEM-PVW, the next step, and the end.
constexpr uint16_t kRecallPgmState = 1;
constexpr uint16_t kRecallMemPvwState = 2;
constexpr uint16_t kStepState = 3;

template <class Record>
Record storedRecord(const Engine& engine) {
    Record r;
    const auto bytes = engine.stored(Record::wireKind);
    // If the engine's bytes do not have the record's size, the caller gets a default record. The
    // copy avoids reading the byte buffer through a record pointer.
    if (bytes.size() == sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}

// Turns a page and a number on it, both counted from base, into a row index with ten registers to
// a page. Page 3, number 7 counted from 1 gives 2 * 10 + 6 = 26, the same row as page 2, number 6
// counted from 0.
std::optional<size_t> registerOf(int page, int number, int base) {
    const int r = (page - base) * 10 + (number - base);
    // The bound on the number keeps one register from having two addresses: page 1, number 11
    // would otherwise be page 2, number 1.
    if (page < base || number < base || number - base >= 10 || r < 0 || r >= kRegisters) return std::nullopt;
    return size_t(r);
}

// Counts the used entries from the front and stops at the first unused one, so entries after a gap
// do not count.
uint8_t timelineEvents(const MemoryBank& bank) {
    uint8_t n = 0;
    while (n < kTimelineEntries && bank.timeline[n].used != 0) ++n;
    return n;
}

uint32_t timelineTotal(const MemoryBank& bank) {
    // The start time asked for one past the last entry is the length of the whole timeline. It is
    // summed in 64 bits and held at the largest value the record's 32-bit field can carry.
    const uint64_t total = eventStartTime(bank.timeline, kTimelineEntries);
    return total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
}

// Finds which mask word belongs to the mask at this byte offset in the record. An offset that is
// not listed gives 0, the first block.
size_t maskIndexOf(const qvif::RecordInfo& info, size_t offset) {
    for (size_t i = 0; i < info.masks.size(); ++i)
        if (info.masks[i] == offset) return i;
    return 0;
}

// What one memory's command does to its registers and its record.
template <class Record>
struct Carry {
    MemoryBank& bank;
    MemoryBank::Registers& regs;
    // The caller's copy of the record: changes to it reach the engine when the caller writes it
    // back, whereas regs and bank change at once.
    Record& r;
    const MemoryCodes& codes;
    // Bits for the record's first mask. A changed state is kept apart in stateChanged because its
    // bit belongs to the mask of the command block.
    uint32_t changedA = 0;
    bool stateChanged = false;

    void setStatus(size_t k, bool used) {
        r.status[k] = used ? 1 : 0;
        changedA |= Record::kStatus;
    }
    void setState(uint16_t s) {
        r.command.state = s;
        stateChanged = true;
    }
    // Fills register k from the settings in the record. k must be below kRegisters, since it is
    // not checked here; callers get it from registerOf or from a checked console number.
    void store(size_t k) {
        MemoryStatusRow row;
        row.used = MemoryStatusRow::kUsed;
        qvif::setRecordText(row.name, qvif::recordText(r.regName));
        // The row type is shared by both memories, but the event count is filled in for the event
        // memory alone.
        if constexpr (std::is_same_v<Record, QvifEventMemory>) row.events = timelineEvents(bank);
        for (size_t f = 0; f < MemorySelect::kFlags; ++f) {
            row.select[f] = r.storeSelect.flag[f] ? 1 : 0;
            // The record flags what is disabled and the row what is enabled, so the value is
            // turned round.
            row.xpt[f] = r.xptDisable.flag[f] ? 0 : 1;
        }
        // The row is replaced whole, so nothing of the register's earlier content survives.
        regs.rows[k] = row;
        setStatus(k, true);
    }
    // Carries out one command number. A command whose register is out of range or empty matches no
    // branch and changes nothing, so no bit is reported for it.
    void run(int c) {
        // Copy and rename use the addressed register, counted from 1; store and delete use the one
        // chosen on the pad, counted from 0.
        const auto addressed = registerOf(r.regPage, r.regNo, 1);
        const auto padded = registerOf(r.padPage, r.padIndex, 0);
        const bool sourceUsed = addressed && regs.rows[*addressed].used == MemoryStatusRow::kUsed;
        if (c == codes.copy && sourceUsed && r.copyTo >= 1 && r.copyTo <= kRegisters) {
            // copyTo counts from 1 while rows count from 0: a copy to register 5 lands in row 4.
            regs.rows[r.copyTo - 1] = regs.rows[*addressed];
            setStatus(r.copyTo - 1, true);
        } else if (c == codes.rename && sourceUsed) {
            qvif::setRecordText(regs.rows[*addressed].name, qvif::recordText(r.regName));
        } else if (c == codes.store && padded) {
            store(*padded);
        } else if (c == codes.remove && padded && regs.rows[*padded].used == MemoryStatusRow::kUsed) {
            // Saved before the row is cleared. There is room for one, so a second delete replaces
            // what the undo can bring back.
            regs.deleted = std::pair{*padded, regs.rows[*padded]};
            regs.rows[*padded] = MemoryStatusRow{};
            setStatus(*padded, false);
        } else if (c == codes.undo && regs.deleted) {
            regs.rows[regs.deleted->first] = regs.deleted->second;
            setStatus(regs.deleted->first, true);
            // Emptied so that a second undo does not write the old row again over later changes.
            regs.deleted.reset();
        } else if (c == codes.recallPgm) {
            setState(kRecallPgmState);
        } else if (c == codes.recallMemPvw) {
            setState(kRecallMemPvwState);
        } else if (c == codes.nextStep) {
            setState(kStepState);
        } else if (c == codes.endRecall) {
            setState(kMemoryIdle);
        }
        // Decided at compile time: runEdit uses fields such as editMode and eventIndex of the
        // event record, and it is not instantiated for the shot record unless called.
        if constexpr (std::is_same_v<Record, QvifEventMemory>) runEdit(c);
    }
    void runEdit(int c) {
        if (c == codes.enterEdit) {
            r.editMode = 1;
            changedA |= QvifEventMemory::kEditMode;
            setState(kMemoryEditing);
        } else if (c == codes.leaveEdit) {
            r.editMode = 0;
            changedA |= QvifEventMemory::kEditMode;
            setState(kMemoryIdle);
        } else if (c == codes.setDuration && r.eventIndex < kTimelineEntries && bank.timeline[r.eventIndex].used) {
            // The total is taken after the new duration is in the timeline. With events of 30 and
            // 50 frames, setting the second to 20 gives a total of 50.
            bank.timeline[r.eventIndex].duration = r.eventDuration;
            r.totalDuration = timelineTotal(bank);
            changedA |= QvifEventMemory::kTotalDuration;
        }
    }
};

// Runs the command held in the stored bytes and puts the changed record back into them, before the
// report leaves. A span of the wrong size is left alone, and the registers with it.
template <class Record>
void carryOut(Engine& engine, MemoryBank::Registers& regs, const MemoryCodes& codes, std::span<uint8_t> stored,
              std::vector<uint32_t>& masks) {
    Record r;
    if (stored.size() != sizeof r) return;
    std::memcpy(&r, stored.data(), sizeof r);
    Carry<Record> carry{engine.memoryBank(), regs, r, codes};
    carry.run(r.command.command);
    std::memcpy(stored.data(), &r, sizeof r);
    const qvif::RecordInfo& info = qvif::RecordTraits<Record>::info;
    // Added to the bits already there, so what the caller marked for the report is kept.
    if (!masks.empty()) masks[0] |= carry.changedA;
    // The command block has its own mask, found by the block's offset in the record.
    const size_t block = maskIndexOf(info, offsetof(Record, command));
    if (carry.stateChanged && block < masks.size()) masks[block] |= CommandBlock::kState;
}

// Packs a header naming the table, then its bytes. A size of 0 is allowed and gives a message that
// is the header alone.
Message tableMessage(uint32_t table, const void* bytes, size_t size) {
    Message m{qvif::wire::kindNumber(qvif::wire::Control::MemoryTable), {}};
    m.bytes.resize(sizeof(qvif::wire::MemoryTableHeader) + size);
    const qvif::wire::MemoryTableHeader head{table};
    std::memcpy(m.bytes.data(), &head, sizeof head);
    std::memcpy(m.bytes.data() + sizeof head, bytes, size);
    return m;
}


template <class Record>
void reportWith(Engine& engine, uint32_t bitsA, uint32_t commandBits) {
    const qvif::RecordInfo& info = qvif::RecordTraits<Record>::info;
    // One word for each mask the record has; the blocks not named below stay at 0.
    std::vector<uint32_t> masks(info.masks.size(), 0);
    masks[0] = bitsA;
    masks[maskIndexOf(info, offsetof(Record, command))] = commandBits;
    engine.report(info, 0, masks);
}

template <class Record>
void writeBack(Engine& engine, const Record& r) {
    const auto bytes = engine.stored(Record::wireKind);
    // A size mismatch leaves the engine's bytes as they are.
    if (bytes.size() == sizeof r) std::memcpy(bytes.data(), &r, sizeof r);
}

// memory notice <shot|event> <state>: a progress notice (result 1) with the state.
template <class Record>
std::string notice(Engine& engine, int state) {
    // Changes just the result and state of the command block. No recall is run, and registers and
    // timeline stay untouched.
    Record r = storedRecord<Record>(engine);
    r.command.result = kMemoryProgress;
    r.command.state = uint16_t(state);
    writeBack(engine, r);
    reportWith<Record>(engine, 0, CommandBlock::kResult | CommandBlock::kState);
    return {};
}

// memory store <shot|event> <register 1-100> <name>: a register stored as
// the pad's store would, with the name given. Of the record only the
// register's status changes, and its name field when the record addresses
// that register (the field shows the addressed register's name): the pad's
// page and key stay the operator's.
template <class Record>
std::string storeRegister(Engine& engine, MemoryBank::Registers& regs, const MemoryCodes& codes, int reg,
                          const std::string& name) {
    // Two copies: r takes the new name and goes through Carry, while stored is what is written
    // back. Writing r back would show the new name even when another register is addressed.
    Record stored = storedRecord<Record>(engine);
    Record r = stored;
    qvif::setRecordText(r.regName, name);
    const size_t k = size_t(reg - 1);
    Carry<Record> carry{engine.memoryBank(), regs, r, codes};
    carry.store(k);
    stored.status[k] = r.status[k];
    // An address outside the registers gives no value, which does not equal k, so the name field
    // is then left alone.
    if (registerOf(stored.regPage, stored.regNo, 1) == k) {
        qvif::setRecordText(stored.regName, qvif::recordText(r.regName));
        carry.changedA |= Record::kRegName;
    }
    writeBack(engine, stored);
    reportWith<Record>(engine, carry.changedA, 0);
    return {};
}

// memory timeline <frames>[/<kind>[/<pause>[/<clip>]]] ...: the events of
// the event memory, its total duration their sum.
std::string setTimeline(Engine& engine, std::span<const std::string> events) {
    MemoryBank& bank = engine.memoryBank();
    if (events.size() > kTimelineEntries) return "at most 64 events";
    // Built aside and copied over at the end, so a bad event leaves the old timeline as it was.
    // Given no events, the command clears the timeline.
    TimelineEntry table[kTimelineEntries] = {};
    for (size_t k = 0; k < events.size(); ++k) {
        int parts[4] = {0, 0, 0, 0};
        size_t at = 0;
        // The parts left out stay 0: 30/1 gives 30 frames, kind 1, pause 0 and clip 0. The test is
        // <= so that a slash at the end yields an empty last part, which parseInt refuses.
        for (int p = 0; p < 4 && at <= events[k].size(); ++p) {
            const size_t end = std::min(events[k].find('/', at), events[k].size());
            const auto v = parseInt(events[k].substr(at, end - at));
            if (!v || *v < 0 || (p > 0 && *v > 255)) return "bad event " + events[k];
            parts[p] = *v;
            // Steps over the slash. After the last part this lies beyond the end of the word and
            // stops the loop.
            at = end + 1;
        }
        table[k] = TimelineEntry{1, uint8_t(parts[1]), uint8_t(parts[2]), uint8_t(parts[3]), uint32_t(parts[0])};
    }
    std::memcpy(bank.timeline, table, sizeof table);
    QvifEventMemory r = storedRecord<QvifEventMemory>(engine);
    r.totalDuration = timelineTotal(bank);
    writeBack(engine, r);
    reportWith<QvifEventMemory>(engine, QvifEventMemory::kTotalDuration, 0);
    return {};
}

// memory timeline fail: the event record reported now with a timeline the
// memory service cannot read; the reports after it carry the events again.
std::string failTimelineRead(Engine& engine) {
    // Set before the report, because memoryTables reads the flag when it builds the tables and
    // clears it again.
    engine.memoryBank().timelineUnreadable = true;
    reportWith<QvifEventMemory>(engine, 0, 0);
    return {};
}

std::string memory(Engine& engine, std::span<const std::string> w) {
    MemoryBank& bank = engine.memoryBank();
    const bool shot = w.size() >= 3 && w[2] == "shot";
    const bool event = w.size() >= 3 && w[2] == "event";
    // Must come before the general timeline case, which would take the word fail for an event.
    if (w.size() == 3 && w[1] == "timeline" && w[2] == "fail") return failTimelineRead(engine);
    if (w.size() >= 2 && w[1] == "timeline") return setTimeline(engine, w.subspan(2));
    if (w.size() == 4 && w[1] == "notice" && (shot || event)) {
        const auto s = parseInt(w[3]);
        // The state field has 16 bits; a larger number would be cut to another state by the cast
        // in notice.
        if (!s || *s < 0 || *s > 0xffff) return "state " + quoteInput(w[3]) + " is not 0-65535";
        return shot ? notice<QvifShotMemory>(engine, *s) : notice<QvifEventMemory>(engine, *s);
    }
    if (w.size() == 5 && w[1] == "store" && (shot || event)) {
        const auto reg = parseInt(w[3]);
        if (!reg || *reg < 1 || *reg > kRegisters) return "register " + quoteInput(w[3]) + " is not 1-100";
        return shot ? storeRegister<QvifShotMemory>(engine, bank.shot, kShotCodes, *reg, w[4])
                    : storeRegister<QvifEventMemory>(engine, bank.event, kEventCodes, *reg, w[4]);
    }
    return "usage: memory notice shot|event <state> | memory store shot|event <1-100> <name> | "
           "memory timeline <frames>[/kind[/pause[/clip]]]... | memory timeline fail";
}

std::string lamps(const MemoryBank& bank, std::ostream& out) {
    for (int key = 0; key < MemoryBank::kPadKeys; ++key) {
        // The array has a place for 10 to keep the index equal to the key number, but the pad has
        // no such key.
        if (key == 10) continue;
        out << (key ? " " : "") << key << ":" << bank.lamps[size_t(key)];
    }
    out << "\n";
    return {};
}

std::string expectLamp(const MemoryBank& bank, std::span<const std::string> w) {
    if (w.size() != 3) return "usage: expect-lamp <key 0-9, 11-18> <value>";
    const auto key = parseInt(w[1]);
    const auto value = parseInt(w[2]);
    // Checked before the array is indexed with the key.
    if (!key || *key < 0 || *key >= MemoryBank::kPadKeys || *key == 10) return "no pad key " + quoteInput(w[1]);
    if (!value) return "bad lamp value " + quoteInput(w[2]);
    const int lit = bank.lamps[size_t(*key)];
    if (lit == *value) return {};
    return "lamp " + quoteInput(w[1]) + " is " + std::to_string(lit) + ", not " + quoteInput(w[2]);
}

}  // namespace

void memoryCommandAnswered(Engine& engine, uint16_t kind, std::span<uint8_t> stored, std::vector<uint32_t>& masks,
                           int16_t result) {
    // A command that was refused or is still in progress must not touch the registers.
    if (result != kMemoryDone) return;
    MemoryBank& bank = engine.memoryBank();
    if (kind == QvifShotMemory::wireKind) carryOut<QvifShotMemory>(engine, bank.shot, kShotCodes, stored, masks);
    if (kind == QvifEventMemory::wireKind) carryOut<QvifEventMemory>(engine, bank.event, kEventCodes, stored, masks);
}

std::vector<Message> memoryTables(Engine& engine, uint16_t kind) {
    using qvif::wire::MemoryTableHeader;
    MemoryBank& bank = engine.memoryBank();
    if (kind == QvifShotMemory::wireKind) return {tableMessage(MemoryTableHeader::kShotStatus, bank.shot.rows, sizeof bank.shot.rows)};
    if (kind != QvifEventMemory::wireKind) return {};
    // An unreadable timeline still sends its table message, but with no entries behind the header.
    // The status rows go out as usual.
    const size_t timelineSize = bank.timelineUnreadable ? 0 : sizeof bank.timeline;
    // Cleared as soon as it is used, so one request affects a single report.
    bank.timelineUnreadable = false;
    return {tableMessage(MemoryTableHeader::kEventStatus, bank.event.rows, sizeof bank.event.rows),
            tableMessage(MemoryTableHeader::kTimeline, bank.timeline, timelineSize)};
}

// No value means the words belong to some other command, so the caller can try elsewhere; an empty
// string means the command was done.
std::optional<std::string> memoryCommand(Engine& engine, std::span<const std::string> words, std::ostream& out) {
    if (words.empty()) return std::nullopt;
    if (words[0] == "memory") return memory(engine, words);
    if (words[0] == "lamps") return words.size() == 1 ? lamps(engine.memoryBank(), out) : "usage: lamps";
    if (words[0] == "expect-lamp") return expectLamp(engine.memoryBank(), words);
    return std::nullopt;
}

const char* const kMemoryHelp =
    "memory notice shot|event <s>  a recall's progress notice (result 1) with state s\n"
    "memory store shot|event <r> <name>  register r (1-100) stored with that name\n"
    "memory timeline <f>[/kind[/pause[/clip]]]...  the event memory's events, f frames each\n"
    "memory timeline fail         the event record reported with a timeline that cannot be read\n"
    "lamps, expect-lamp <key> <value>  the numeric pad's lamps as menuapp set them\n";

}  // namespace qvengine
