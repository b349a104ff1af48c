#include "Engine.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <sstream>

#include "ChromaKeyer.h"
#include "CommandRefusals.h"
#include "FieldValues.h"
#include "MemorySupport.h"
#include "PluginSlots.h"
#include "SdCardSupport.h"
#include "SignalDefaults.h"
#include "SystemSupport.h"
#include "qvif/merge.h"
#include "qvif/picture.h"

namespace qvengine {
namespace {

using qvif::Field;
using qvif::RecordInfo;
using qvif::wire::Control;
using qvif::wire::kindNumber;

// Sent at connect with every data bit set, in this order; the other records
// are answered when asked.
constexpr qvif::Kind kConnectBroadcast[] = {
    qvif::Kind::System,        qvif::Kind::ShotMemory,         qvif::Kind::Plugin,
    qvif::Kind::KeyMemory,     qvif::Kind::UserButtonFunctionList, qvif::Kind::GpiInFunctionList,
    qvif::Kind::GpiOutFunctionList, qvif::Kind::Bus,
};

// Records without mask words that menuapp sends as requests: the engine
// takes each whole and reports nothing back.
constexpr qvif::Kind kWholeRecords[] = {qvif::Kind::Restore};

// These records have no mask words, just like events, so store() and receive() must ask this
// before they treat a record without masks as an event.
bool takenWhole(const RecordInfo& info) {
    for (qvif::Kind k : kWholeRecords)
        if (qvif::kindNumber(k) == info.kind) return true;
    return false;
}

// Bit positions inside a command block's mask word; they match the bits 0 and 1 that
// commandBlocks() requires of the command and result fields.
constexpr uint32_t kCommandBit = 1u << 0;
constexpr uint32_t kResultBit = 1u << 1;

// Where a record keeps its instance number and how many it has: the channel
// byte of the channel records, and the records that the engine keeps once per
// index although they are no channel records (the key memory holds one
// coupling per target: the key and the downstream keyer).
struct Instancing {
    int offset;  // -1: one instance
    uint16_t count;
};

struct IndexedRecord {
    qvif::Kind kind;
    Instancing instancing;
};
// The instance number is the byte at offset 4 and there are two instances, 0 and 1.
constexpr IndexedRecord kIndexedRecords[] = {{qvif::Kind::KeyMemory, {4, 2}}};

// The table above is asked first, so an entry there overrides the record's own channel byte. A
// channel record that gives a count of 0 still gets instance 0.
Instancing instancing(const RecordInfo& info) {
    for (const IndexedRecord& r : kIndexedRecords)
        if (qvif::kindNumber(r.kind) == info.kind) return r.instancing;
    if (info.channelOffset < 0) return {-1, 1};
    return {info.channelOffset, std::max<uint16_t>(info.channelCount, 1)};
}

// Position of a mask word in info.masks, or info.masks.size() when the record has no such word;
// addBit() relies on that out-of-range value to drop the bit.
size_t maskIndex(const RecordInfo& info, uint16_t maskOffset) {
    for (size_t i = 0; i < info.masks.size(); ++i)
        if (info.masks[i] == maskOffset) return i;
    return info.masks.size();
}

// The described field that lies on the instance number, which report() needs for its mask bit.
// Null for a record with one instance, and also when no field covers that byte.
const Field* channelField(const RecordInfo& info) {
    const int offset = instancing(info).offset;
    if (offset < 0) return nullptr;
    for (const Field& f : info.fields)
        if (f.offset == offset) return &f;
    return nullptr;
}

// `masks` runs parallel to info.masks: word i belongs to the mask stored at offset info.masks[i].
// Bit 3 sets the value 8 in that word; bits already set stay.
void addBit(const RecordInfo& info, std::vector<uint32_t>& masks, uint16_t maskOffset, uint8_t bit) {
    const size_t i = maskIndex(info, maskOffset);
    if (i < masks.size()) masks[i] |= 1u << bit;
}

// Fills the digits from the right, four bits at a time, and keeps the leading zeros: 0x1f gives
// "0000001f".
std::string hex32(uint32_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(8, '0');
    for (int i = 7; i >= 0; --i, v >>= 4) out[size_t(i)] = kDigits[v & 0xf];
    return out;
}

struct FieldPath {
    const RecordInfo* info = nullptr;
    int channel = 0;
    const Field* field = nullptr;
    int element = -1;
};

// Reads `Name` or `Name@channel` and gives the reason for a refusal, or the empty string. Without
// `@` the channel is 0. On success the record has mask words and the channel is below its instance
// count, so callers may look up the instance without testing for null. With two instances, `@1`
// passes and `@2` is refused.
std::string parseRecordPart(std::string_view text, std::span<const RecordInfo* const> catalog, FieldPath& out) {
    std::string_view name = text;
    std::string_view channelText = "0";
    std::optional<long long> channel = 0;
    if (const size_t at = text.find('@'); at != std::string_view::npos) {
        name = text.substr(0, at);
        channelText = text.substr(at + 1);
        channel = parseInteger(channelText);
        if (!channel || *channel < 0) return "bad channel in " + quoteInput(text);
    }
    out.info = qvif::findRecord(name, catalog);
    if (!out.info) return "no record " + quoteInput(name);
    if (out.info->masks.empty()) return std::string(out.info->name) + " is an event, not a stored record";
    // Compared before narrowing, so that no huge number wraps to a channel.
    if (*channel >= instancing(*out.info).count)
        return std::string(out.info->name) + " has no channel " + quoteInput(channelText);
    out.channel = static_cast<int>(*channel);
    return {};
}

// Splits at the first dot, lets parseRecordPart() check the left side, then finds the field and
// its optional element. An array field must name an element and a single field must not, so a path
// always means exactly one value.
std::string parsePath(std::string_view path, std::span<const RecordInfo* const> catalog, FieldPath& out) {
    const size_t dot = path.find('.');
    if (dot == std::string_view::npos) return "expected Record.field, got " + quoteInput(path);
    if (std::string why = parseRecordPart(path.substr(0, dot), catalog, out); !why.empty()) return why;
    std::string_view name = path.substr(dot + 1);
    std::optional<long long> element;
    std::string_view elementText;
    if (name.ends_with(']')) {
        const size_t open = name.rfind('[');
        if (open == std::string_view::npos) return "bad element in " + quoteInput(path);
        // The length leaves out both brackets: in `gain[12]` the size is 8 and `open` is 4, so two
        // characters from position 5 are taken, "12".
        elementText = name.substr(open + 1, name.size() - open - 2);
        element = parseInteger(elementText);
        if (!element || *element < 0) return "bad element in " + quoteInput(path);
        name = name.substr(0, open);
    }
    for (const Field& f : out.info->fields)
        if (name == f.name) out.field = &f;
    if (!out.field) return std::string(out.info->name) + " has no field " + quoteInput(name);
    const std::string field(out.field->name);
    if (out.field->count > 1 && !element) return field + " needs an element: " + field + "[k]";
    if (out.field->count == 1 && element) return field + " has no elements";
    if (element && *element >= out.field->count)
        return field + " has " + std::to_string(out.field->count) + " elements, not " + quoteInput(elementText);
    out.element = element ? static_cast<int>(*element) : -1;
    return {};
}

}  // namespace

// The result a command gets when no hook is set for its kind; the chroma key reports success as 1,
// the other records as 0.
int16_t successCode(uint16_t kind) { return kind == qvif::kindNumber(qvif::Kind::ChromaKey) ? 1 : 0; }

Engine::Engine(Output toClient, std::ostream& log, std::span<const RecordInfo* const> catalog)
    : toClient_(std::move(toClient)), log_(log), catalog_(catalog), keyer_(std::make_unique<ChromaKeyer>(log)),
      memory_(std::make_unique<MemoryBank>()) {}

// Defined here because destroying the unique_ptr members needs their types to be complete.
Engine::~Engine() = default;

// Keeps the output, log, catalog, cached masks and defaults, screen listener and the two switches;
// stored records, pages, pending commands and command hooks go, so hooks must be set again.
// Between destroy and construct there is no Engine to fall back to, so noexcept ends the program
// if the constructor throws. A new member that should survive a reset has to be saved and restored
// here.
void Engine::reset() noexcept {
    Output toClient = std::move(toClient_);
    std::ostream& log = log_;
    const auto catalog = catalog_;
    auto dataBits = std::move(dataBits_);
    auto defaults = std::move(defaults_);
    auto listener = std::move(screenListener_);
    const bool drivesTimer = drivesTimer_;
    const bool trace = trace_;
    // A new engine in the old one's place, so that nothing a session left
    // behind can survive.
    std::destroy_at(this);
    std::construct_at(this, std::move(toClient), log, catalog);
    dataBits_ = std::move(dataBits);
    defaults_ = std::move(defaults);
    screenListener_ = std::move(listener);
    drivesTimer_ = drivesTimer;
    trace_ = trace;
}

// Counts each message even when no output is attached.
void Engine::send(const Message& message) {
    ++sentCount_;
    if (toClient_) toClient_(message);
}

// --- the connection ---------------------------------------------------------

bool Engine::receive(const Message& message) {
    // The return value tells the caller whether to keep the connection: false for a refused hello
    // and for anything sent before one. A message that is merely unknown or malformed is logged
    // and gives true.
    const uint16_t kind = message.kind;
    if (kind == kindNumber(Control::Hello)) return hello(message);
    if (!connected_) {
        log_ << "qvengine: " << qvif::wire::kindName(kind, catalog_) << " before the client's hello; closing\n";
        return false;
    }
    switch (static_cast<Control>(kind)) {
    case Control::RegisterPage: registerPage(message); return true;
    // OpenPage remembers the page it covers so that ClosePage can go back to it; ChangePage
    // replaces the page and leaves that history alone.
    case Control::OpenPage: openById(qvif::wire::bodyOf<qvif::wire::PageRef>(message).pageId, true); return true;
    case Control::ChangePage: openById(qvif::wire::bodyOf<qvif::wire::PageRef>(message).pageId, false); return true;
    case Control::ClosePage: closePage(); return true;
    case Control::Display: display(message); return true;
    case Control::TextEntry: beginTextEntry(message); return true;
    case Control::EndTextEntry: endTextEntry(); return true;
    case Control::RegisterFunction: {
        const auto body = qvif::wire::bodyOf<qvif::wire::RegisterFunction>(message);
        registerFunction({body.list, body.pageId, qvif::wire::readName(body.first), qvif::wire::readName(body.second)});
        return true;
    }
    // Accepted without effect. Without this case the message would go on to the record lookup
    // below.
    case Control::SetFunctionState: return true;
    case Control::PadLamp: {
        const auto lamp = qvif::wire::bodyOf<qvif::wire::PadLamp>(message);
        // The key number comes from the client, so it is checked before it serves as an index; a
        // number outside the pad changes nothing.
        if (lamp.key >= 0 && lamp.key < MemoryBank::kPadKeys) memory_->lamps[size_t(lamp.key)] = lamp.value;
        return true;
    }
    case Control::Alarm:
        ++alarmRequests_;
        logAlarm(qvif::wire::bodyOf<qvif::wire::Alarm>(message).bytes, log_);
        return true;
    case Control::OpenMenu: {
        const int menuId = qvif::wire::bodyOf<qvif::wire::MenuRef>(message).menuId;
        if (!openMenu(menuId)) log_ << "qvengine: menuapp opened menu " << menuId << ", which has no page\n";
        return true;
    }
    default: break;
    }
    // The size must match exactly, because everything after this reads fields and mask words at
    // fixed offsets in the bytes.
    const RecordInfo* info = qvif::findRecord(kind, catalog_);
    if (!info || info->size != message.bytes.size()) {
        log_ << "qvengine: ignored " << qvif::wire::kindName(kind, catalog_) << " from menuapp\n";
        return true;
    }
    // The order of the tests matters: records taken whole have no mask words either, and would be
    // dropped as events if that test came first.
    if (kind == QvifImeEvent::wireKind) {
        imeReply(message);
    } else if (takenWhole(*info)) {
        requestWhole(*info, message);
    } else if (info->masks.empty()) {
        log_ << "qvengine: ignored the event " << info->name << " from menuapp\n";
    } else {
        request(*info, message);
    }
    return true;
}

bool Engine::hello(const Message& message) {
    const auto body = qvif::wire::bodyOf<qvif::wire::Hello>(message);
    const std::string client = qvif::wire::readName(body.client);
    qvif::wire::HelloAck ack;
    // A second hello on a live connection is refused even with the right name and version. A
    // refusal is still answered, with the acknowledgement's `accepted` not set here.
    if (connected_ || client != kClientName || body.version != kProtocolVersion) {
        log_ << "qvengine: refused client \"" << client << "\" with protocol version " << body.version << " (only \""
             << kClientName << "\" with version " << kProtocolVersion << " is served, one at a time)\n";
        send(qvif::wire::makeMessage(kindNumber(Control::HelloAck), ack));
        return false;
    }
    connected_ = true;
    ack.accepted = 1;
    ack.flags = drivesTimer_ ? uint32_t(qvif::wire::HelloAck::kEngineDrivesTimer) : 0u;
    // The acknowledgement goes out before the broadcast, so the client knows it was accepted
    // before the first record arrives.
    send(qvif::wire::makeMessage(kindNumber(Control::HelloAck), ack));
    log_ << "qvengine: " << client << " connected\n";
    initialBroadcast();
    return true;
}

// Stored records and their pending commands are kept, so the next client's broadcast shows the
// values as this one left them. Clearing `functionsFull_` lets an overflow be logged again for the
// next client.
void Engine::clientGone() {
    if (connected_) log_ << "qvengine: menuapp disconnected\n";
    connected_ = false;
    pages_.clear();
    functions_.clear();
    functionKeys_.clear();
    functionsFull_ = false;
    open_.reset();
    returnTo_.clear();
    pluginMenu_.reset();
    text_.reset();
}

// The key is the two bytes for list and page, then both names with a zero byte between them, so
// that "ab" with "c" differs from "a" with "bc". It is looked up before the bound is tested, so a
// repeated registration never counts as overflow. The overflow is logged once per connection.
void Engine::registerFunction(FunctionRegistration f) {
    // The same registration twice is kept once; past the bound, none is kept.
    std::string key = std::string{char(f.list), char(f.pageId)} + f.first + '\0' + f.second;
    if (functionKeys_.contains(key)) return;
    if (functions_.size() == kMaxFunctions) {
        if (!functionsFull_)
            log_ << "qvengine: menuapp registered more than " << kMaxFunctions << " functions; the rest are ignored\n";
        functionsFull_ = true;
        return;
    }
    functionKeys_.insert(std::move(key));
    functions_.push_back(std::move(f));
}

// Reports follow the order of the table, with every instance of a record before the next record;
// the key memory sends two. A kind that the catalog lacks is skipped.
void Engine::initialBroadcast() {
    for (qvif::Kind kind : kConnectBroadcast) {
        const RecordInfo* info = qvif::findRecord(kind, catalog_);
        if (!info) continue;
        for (int channel = 0; channel < instancing(*info).count; ++channel) reportAll(*info, channel);
    }
}

// --- records ------------------------------------------------------------------

Engine::Store* Engine::store(uint16_t kind) {
    // Finds the store of a kind or makes it on first use. Null for an unknown kind and for an
    // event, which has nothing to keep. The defaults are copied in, so later changes never reach
    // the copy kept for resets.
    if (auto it = stores_.find(kind); it != stores_.end()) return &it->second;
    const RecordInfo* info = qvif::findRecord(kind, catalog_);
    if (!info || (info->masks.empty() && !takenWhole(*info))) return nullptr;
    return &stores_.emplace(kind, defaultStore(*info)).first->second;
}

// Every instance at the record's defaults; kept for the next reset.
const Engine::Store& Engine::defaultStore(const RecordInfo& info) {
    auto [at, fresh] = defaults_.try_emplace(info.kind, Store{&info, {}});
    if (!fresh) return at->second;
    Store& s = at->second;
    const Instancing numbering = instancing(info);
    s.instances.resize(numbering.count);
    for (size_t ch = 0; ch < s.instances.size(); ++ch) {
        std::vector<uint8_t>& bytes = s.instances[ch].bytes;
        bytes.assign(info.size, 0);
        if (info.defaults) info.defaults(bytes);
        signalDefaults(info.kind, ch, bytes);
        // The defaults' masks say which fields they give; what a stored
        // record's masks mean is decided per report.
        for (uint16_t m : info.masks) qvif::writeMask(bytes, m, 0);
        if (numbering.offset >= 0) bytes[size_t(numbering.offset)] = uint8_t(ch);
    }
    return s;
}

// Null for an unknown kind, an event or a channel out of range. request() depends on this, since
// its channel comes straight from the message.
Engine::Instance* Engine::instance(uint16_t kind, int channel) {
    Store* s = store(kind);
    if (!s || channel < 0 || size_t(channel) >= s->instances.size()) return nullptr;
    return &s->instances[size_t(channel)];
}

// The lookup may have to create the store, so const is cast away; a store made this way holds just
// the defaults, so the values a caller sees are the same either way.
const Engine::Instance* Engine::instance(uint16_t kind, int channel) const {
    return const_cast<Engine*>(this)->instance(kind, channel);
}

// Gives the live bytes of the instance, or an empty span if there is none. Writing through the
// span changes the record without sending a report; the caller has to see to that.
std::span<uint8_t> Engine::stored(uint16_t kind, int channel) {
    Instance* i = instance(kind, channel);
    return i ? std::span<uint8_t>(i->bytes) : std::span<uint8_t>();
}

std::span<const uint8_t> Engine::stored(uint16_t kind, int channel) const {
    const Instance* i = instance(kind, channel);
    return i ? std::span<const uint8_t>(i->bytes) : std::span<const uint8_t>();
}

int instanceOffset(const RecordInfo& info) { return instancing(info).offset; }

// Reads one byte, so the result is 0 to 255 and may exceed the instance count; instance() turns
// such a channel away. The bytes must have the record's full size.
int Engine::channelOf(const RecordInfo& info, std::span<const uint8_t> bytes) const {
    const int offset = instancing(info).offset;
    return offset < 0 ? 0 : int(bytes[size_t(offset)]);
}

// Mask words are written into a copy, so the stored instance keeps its own. Words that `masks`
// does not supply go out as 0, so that nothing left in the stored bytes is taken for a change.
void Engine::report(const RecordInfo& info, int channel, std::span<const uint32_t> masks) {
    Instance* inst = instance(info.kind, channel);
    if (!inst) return;
    Message m{info.kind, inst->bytes};
    for (size_t i = 0; i < info.masks.size(); ++i) qvif::writeMask(m.bytes, info.masks[i], i < masks.size() ? masks[i] : 0);
    // Reports of channel records always say whose they are.
    if (const Field* f = channelField(info)) {
        // Read back from the message rather than taken from `masks`, which may be shorter than the
        // record's list of mask words.
        std::vector<uint32_t> words(info.masks.size());
        for (size_t i = 0; i < words.size(); ++i) words[i] = qvif::readMask(m.bytes, info.masks[i]);
        addBit(info, words, f->mask, f->bit);
        for (size_t i = 0; i < words.size(); ++i) qvif::writeMask(m.bytes, info.masks[i], words[i]);
    }
    // Taken from the finished message, so it includes the channel bit added above; dump() prints
    // these words.
    inst->lastReport.clear();
    for (uint16_t off : info.masks) inst->lastReport.push_back(qvif::readMask(m.bytes, off));
    if (trace_) {
        log_ << "-> " << info.name;
        if (instancing(info).offset >= 0) log_ << "@" << channel;
        log_ << " report masks";
        for (uint16_t off : info.masks) log_ << " " << hex32(qvif::readMask(m.bytes, off));
        log_ << "\n";
    }
    // Tables that belong to the record go out first, so the client has them by the time the record
    // arrives.
    for (const Message& table : memoryTables(*this, info.kind)) send(table);
    send(m);
}

void Engine::reportAll(const RecordInfo& info, int channel) { report(info, channel, dataBits(info)); }

// The same for every instance of the record, and a connect reports many
// instances of records with large arrays: worked out once per kind.
const std::vector<uint32_t>& Engine::dataBits(const RecordInfo& info) {
    auto [at, fresh] = dataBits_.try_emplace(info.kind, info.masks.size(), 0u);
    if (!fresh) return at->second;
    std::vector<uint32_t>& masks = at->second;
    const auto blocks = commandBlocks(info);
    for (const Field& f : info.fields) {
        // Command and result bits are left out, so that a full report neither looks like a command
        // nor like the answer to one. The state field, bit 2 of the block, is still reported.
        const bool commandBit = std::any_of(blocks.begin(), blocks.end(), [&](const CommandBlockLayout& b) {
            return f.mask == b.mask && f.bit <= 1;
        });
        if (commandBit) continue;
        // Elements of an array may have their bits in different mask words, so word and bit are
        // asked for each element.
        for (uint16_t e = 0; e < f.count; ++e) addBit(info, masks, f.maskOf(e), f.bitOf(e));
    }
    return masks;
}

// `applied` collects the bits the report will carry: the fields the merge took over, and the
// result bit of each command answered at once. One report covers the whole request, however many
// command blocks it holds.
void Engine::request(const RecordInfo& info, const Message& message) {
    const int channel = channelOf(info, message.bytes);
    Instance* inst = instance(info.kind, channel);
    if (trace_) {
        log_ << "<- " << info.name;
        if (instancing(info).offset >= 0) log_ << "@" << channel;
        log_ << " request masks";
        for (uint16_t off : info.masks) log_ << " " << hex32(qvif::readMask(message.bytes, off));
        log_ << "\n";
    }
    if (!inst) {
        if (trace_) log_ << "qvengine: " << info.name << " has no channel " << channel << "; request ignored\n";
        return;
    }
    std::vector<uint32_t> applied(info.masks.size(), 0);
    // A resend is not merged, so its command bits do not reach `applied` this way and the command
    // is not run a second time. The report below is sent all the same.
    if (!qvif::isResend(info, message.bytes)) qvif::merge(info, inst->bytes, message.bytes, applied);
    keyerSees(info, inst->bytes, applied);
    std::vector<std::pair<CommandBlockLayout, int16_t>> answered;
    for (const CommandBlockLayout& block : commandBlocks(info)) {
        const size_t i = maskIndex(info, block.mask);
        // A command counts only if the merge took its bit over. The index needs no check, because
        // commandBlocks() takes its masks from info.masks.
        if (!(applied[i] & kCommandBit)) continue;
        CommandHook hook = commandHook(info.kind);
        // Busy means that the same block of this instance still has a command waiting;
        // commandRefusal() decides what follows from that.
        const bool busy = std::any_of(inst->pending.begin(), inst->pending.end(),
                                      [&](const Instance::Pending& p) { return p.block.mask == block.mask; });
        // A refusal replaces the hook, with 0 ticks so that it is answered in this very request
        // instead of being queued.
        if (const auto refusal = commandRefusal(*this, info.kind, channel, busy)) hook = {*refusal, 0};
        const std::optional<int16_t> sdAnswer =
            sdCardAnswer(info.kind, inst->bytes, keyerResult(info, inst->bytes, hook.result), log_);
        // No value means no answer now: nothing is queued either, and the report carries the
        // command without a result.
        if (!sdAnswer) continue;
        const int16_t result = *sdAnswer;
        // Answered in the same report: command bit 1 and result bit 2 give 3 in the block's mask
        // word. The result must be in the stored bytes before report() copies them.
        if (hook.ticks <= 0) {
            std::memcpy(inst->bytes.data() + block.resultOffset, &result, sizeof result);
            applied[i] |= kResultBit;
            answered.push_back({block, result});
            memoryCommandAnswered(*this, info.kind, inst->bytes, applied, result);
        } else {
            // The result is settled now and delivered by timerTick(): with 3 ticks the count goes
            // 2, 1, 0 and the answer leaves on the third tick.
            inst->pending.push_back({block, hook.ticks, result});
        }
    }
    report(info, channel, applied);
    requestApplied(info.kind, inst->bytes, log_);
    // Runs after the report, so whatever it sends reaches the client behind the answer it belongs
    // to.
    for (const auto& [block, result] : answered) commandAnswered(*this, info.kind, channel, block, result);
}

// Replaces all bytes of instance 0. receive() has already compared the size, so the stored record
// keeps its length.
void Engine::requestWhole(const RecordInfo& info, const Message& message) {
    if (trace_) {
        // No fields to name: the words as they came.
        log_ << "<- " << info.name << " request taken whole:";
        // Stops before an incomplete last word: a record of 10 bytes logs two words.
        for (size_t at = 0; at + sizeof(uint32_t) <= message.bytes.size(); at += sizeof(uint32_t)) {
            uint32_t word;
            std::memcpy(&word, message.bytes.data() + at, sizeof word);
            log_ << " " << hex32(word);
        }
        log_ << "\n";
    }
    logServiceRequest(info.kind, message.bytes, log_);
    if (Instance* inst = instance(info.kind, 0)) inst->bytes = message.bytes;
}

// Recognises command blocks by layout, not by name: with a mask word at offset 8, single 16-bit
// fields for command, result and state must lie at 12, 14 and 16 with bits 0, 1 and 2. A record
// may have several blocks, given in the order of its mask words, or none.
std::vector<CommandBlockLayout> Engine::commandBlocks(const RecordInfo& info) {
    std::vector<CommandBlockLayout> out;
    for (uint16_t m : info.masks) {
        const Field* command = nullptr;
        const Field* result = nullptr;
        const Field* state = nullptr;
        for (const Field& f : info.fields) {
            if (f.mask != m || f.count != 1 || f.size != 2) continue;
            if (f.bit == 0 && f.offset == m + 4) command = &f;
            if (f.bit == 1 && f.offset == m + 6) result = &f;
            if (f.bit == 2 && f.offset == m + 8) state = &f;
        }
        // All three, as a command block has them: a block of other 16-bit
        // fields (the plug-in start state) is no command.
        if (command && result && state) out.push_back({m, command->offset, result->offset});
    }
    return out;
}

// Holds for all channels of the kind, from the next command on; commands already pending keep the
// result they were queued with.
void Engine::setCommandHook(uint16_t kind, CommandHook hook) { hooks_[kind] = hook; }

CommandHook Engine::commandHook(uint16_t kind) const {
    if (auto it = hooks_.find(kind); it != hooks_.end()) return it->second;
    return CommandHook{successCode(kind), 0};
}

// Delivers a result outside a request. Only the result bit is set here, not the command bit, so
// the client does not see the command issued again. memoryCommandAnswered() gets the bytes and
// masks before the report, commandAnswered() runs after it.
void Engine::answer(const RecordInfo& info, int channel, const CommandBlockLayout& block, int16_t result) {
    Instance* inst = instance(info.kind, channel);
    if (!inst) return;
    std::memcpy(inst->bytes.data() + block.resultOffset, &result, sizeof result);
    std::vector<uint32_t> masks(info.masks.size(), 0);
    addBit(info, masks, block.mask, 1);
    memoryCommandAnswered(*this, info.kind, inst->bytes, masks, result);
    report(info, channel, masks);
    commandAnswered(*this, info.kind, channel, block, result);
}

// False when the kind is unknown, has no command block or lacks the channel. It also works with
// nothing pending, which lets an operator send an unasked result.
bool Engine::answerCommand(uint16_t kind, int channel, int16_t result) {
    Store* s = store(kind);
    if (!s) return false;
    const auto blocks = commandBlocks(*s->info);
    Instance* inst = instance(kind, channel);
    if (blocks.empty() || !inst) return false;
    // The pending command of the instance if there is one, else its first block.
    CommandBlockLayout block = inst->pending.empty() ? blocks.front() : inst->pending.front().block;
    // Removed before the answer goes out, or timerTick() would answer the same command again
    // later.
    std::erase_if(inst->pending, [&](const Instance::Pending& p) { return p.block.mask == block.mask; });
    answer(*s->info, channel, block, result);
    return true;
}

// Counts down every pending command by one tick. The finished ones are copied out and removed
// before any answer is sent, so `pending` then holds only commands that still run.
void Engine::timerTick() {
    for (auto& [kind, s] : stores_) {
        for (size_t ch = 0; ch < s.instances.size(); ++ch) {
            std::vector<Instance::Pending> due;
            auto& pending = s.instances[ch].pending;
            std::vector<Instance::Pending> running;
            for (auto& p : pending)
                (--p.ticksLeft <= 0 ? due : running).push_back(p);
            std::erase_if(pending, [](const Instance::Pending& p) { return p.ticksLeft <= 0; });
            // For these kinds the ticks left serve as an interim result: a command of 3 ticks
            // reports 2, then 1, then its real result. Progress goes out before the results that
            // are due.
            if (reportsProgress(kind))
                for (const auto& p : running) answer(*s.info, int(ch), p.block, int16_t(p.ticksLeft));
            for (const auto& p : due) answer(*s.info, int(ch), p.block, p.result);
        }
    }
}

// Gives the reason for a refusal, or the empty string. Path and values are checked before a byte
// is written, so a failed call leaves the record unchanged and sends nothing.
std::string Engine::setField(std::string_view path, std::span<const std::string> values) {
    FieldPath at;
    if (std::string why = parsePath(path, catalog_, at); !why.empty()) return why;
    // The number stored in an instance must match its place in the store, or its reports would
    // name another channel.
    if (at.field->offset == instancing(*at.info).offset) return "the channel of an instance is fixed";
    const uint16_t element = at.element < 0 ? 0 : uint16_t(at.element);
    std::vector<uint8_t> bytes;
    if (std::string why = encodeValues(*at.field, values, bytes); !why.empty()) return why;
    // No test for null: parsePath() accepts only records with mask words and channels that exist.
    Instance* inst = instance(at.info->kind, at.channel);
    std::memcpy(inst->bytes.data() + at.field->offsetOf(element), bytes.data(), bytes.size());
    std::vector<uint32_t> masks(at.info->masks.size(), 0);
    // A grouped field reports its group's bit; every member shares it.
    addBit(*at.info, masks, at.field->maskOf(element), at.field->bitOf(element));
    report(*at.info, at.channel, masks);
    return {};
}

// Empty when the values match, otherwise the actual value or what is wrong with the path. Nothing
// is sent.
std::string Engine::compareField(std::string_view path, std::span<const std::string> values) const {
    FieldPath at;
    if (std::string why = parsePath(path, catalog_, at); !why.empty()) return why;
    std::vector<uint8_t> expected;
    if (std::string why = encodeValues(*at.field, values, expected); !why.empty()) return why;
    const Instance* inst = instance(at.info->kind, at.channel);
    const uint16_t element = at.element < 0 ? 0 : uint16_t(at.element);
    const auto actual = std::span<const uint8_t>(inst->bytes).subspan(at.field->offsetOf(element), at.field->size);
    // Compares the encoded bytes, so an expected value counts as equal when it would be stored the
    // same way.
    if (std::equal(actual.begin(), actual.end(), expected.begin())) return {};
    return std::string(path) + " is " + describeValue(*at.field, actual);
}

// Lists the stored values, which can be newer than what the client was last sent. For a bad name
// the text is the reason instead.
std::string Engine::dump(std::string_view record) const {
    FieldPath at;
    if (std::string why = parseRecordPart(record, catalog_, at); !why.empty()) return why;
    const Instance* inst = instance(at.info->kind, at.channel);
    std::ostringstream out;
    out << at.info->name;
    if (instancing(*at.info).offset >= 0) out << "@" << at.channel;
    out << "\n";
    for (const Field& f : at.info->fields) {
        for (uint16_t e = 0; e < f.count; ++e) {
            out << "  " << f.name;
            if (f.count > 1) out << "[" << e << "]";
            out << " = " << describeValue(f, std::span<const uint8_t>(inst->bytes).subspan(f.offsetOf(e), f.size)) << "\n";
        }
    }
    out << "  masks of the last report:";
    if (inst->lastReport.empty()) out << " none sent";
    for (uint32_t word : inst->lastReport) out << " " << hex32(word);
    out << "\n";
    return out.str();
}

// --- pages ---------------------------------------------------------------------

std::optional<Page> Engine::openPage() const {
    // `open_` holds a menu id and the page is looked up each time, so a page registered again
    // under a new id is found at once. Empty as well when the open menu has no registered page.
    if (!open_) return std::nullopt;
    if (const Page* p = pages_.byMenu(*open_)) return *p;
    return std::nullopt;
}

void Engine::registerPage(const Message& message) {
    const auto body = qvif::wire::bodyOf<qvif::wire::RegisterPage>(message);
    Page page{qvif::wire::readName(body.name), body.menuId, body.pageId};
    // Taken before the page is added, and as a copy, because the old page id is needed for the
    // closing event below.
    const std::optional<Page> wasOpen = openPage();
    pages_.add(page);
    if (trace_) log_ << "<- page \"" << page.name << "\" menu " << page.menuId << " id " << int(page.pageId) << "\n";
    // The open menu stays open under its new id: the old id hears that it
    // closed, the new one that it opened (the input and output pages follow
    // the selected channel, the system page its lock).
    if (!wasOpen || wasOpen->menuId != page.menuId || wasOpen->pageId == page.pageId) return;
    pageEvent(QvifEvent::kPageClosed, wasOpen->pageId);
    pageEvent(QvifEvent::kPageOpened, page.pageId);
}

void Engine::pageEvent(uint8_t kind, uint8_t pageId) {
    QvifEvent event;
    event.kind = kind;
    event.pageId = pageId;
    send(qvif::wire::makeMessage(QvifEvent::wireKind, event));
}

// The old page hears that it closed before the new one hears that it opened. Showing the page that
// is already open sends both events; openMenu() avoids that by its own test. An empty `menuId`
// leaves no page open.
void Engine::showPage(std::optional<int> menuId) {
    pluginMenu_.reset();
    if (const auto old = openPage()) pageEvent(QvifEvent::kPageClosed, old->pageId);
    open_ = menuId;
    if (const auto now = openPage()) pageEvent(QvifEvent::kPageOpened, now->pageId);
}

// A registered page wins; a plug-in is looked for only when the menu has none. False leaves
// everything as it was. Opening the menu that is already open sends no events, but still drops the
// return history and any text entry.
bool Engine::openMenu(int menuId) {
    std::optional<std::string> plugin;
    if (!pages_.byMenu(menuId) && !(plugin = readyPluginName(*this, menuId))) return false;
    returnTo_.clear();
    text_.reset();
    if (plugin) {
        // Must come before the assignment, since showPage() clears `pluginMenu_`.
        showPage(std::nullopt);
        pluginMenu_ = Page{*plugin, menuId, 0};
    } else if (open_ != menuId) {
        showPage(menuId);
    }
    return true;
}

bool Engine::openMenu(std::string_view name) {
    const Page* p = pages_.byName(name);
    return p && openMenu(p->menuId);
}

void Engine::openById(uint8_t pageId, bool remember) {
    const Page* page = pages_.byPageId(pageId);
    if (!page) {
        log_ << "qvengine: menuapp opened page id " << int(pageId) << ", which it never registered\n";
        return;
    }
    const int menuId = page->menuId;
    // A page does not count as covering itself, so opening the current menu again adds nothing to
    // go back to.
    if (remember && open_ && *open_ != menuId) {
        // A menuapp that opens page after page without closing any keeps
        // only the latest it covered.
        if (returnTo_.size() == kMaxPageHistory) returnTo_.erase(returnTo_.begin());
        returnTo_.push_back(*open_);
    }
    showPage(menuId);
}

void Engine::closePage() {
    // With a plug-in menu open no page is, so the next line ends the call there.
    pluginMenu_.reset();
    if (!open_) return;
    std::optional<int> back;
    // Goes back to the latest covered menu that still has a page. With 1, 2, 3 remembered and no
    // page for 3, the loop drops 3, shows 2 and keeps 1. If none is left, the page closes and
    // nothing replaces it.
    while (!returnTo_.empty() && !back) {
        const int menu = returnTo_.back();
        returnTo_.pop_back();
        if (pages_.byMenu(menu)) back = menu;
    }
    showPage(back);
}

// Fills in the page id itself, whatever the caller put there. False, with nothing sent, when no
// page is open.
bool Engine::toOpenPage(QvifEvent event) {
    const auto page = openPage();
    if (!page) return false;
    event.pageId = page->pageId;
    send(qvif::wire::makeMessage(QvifEvent::wireKind, event));
    return true;
}

bool Engine::toOpenPage(QvifKeyEvent event) {
    const auto page = openPage();
    if (!page) return false;
    event.pageId = page->pageId;
    send(qvif::wire::makeMessage(QvifKeyEvent::wireKind, event));
    return true;
}

// --- soft keyboard ---------------------------------------------------------------

void Engine::beginTextEntry(const Message& message) {
    const auto body = qvif::wire::bodyOf<qvif::wire::TextEntry>(message);
    QvifImeEvent opened;
    opened.mode = body.mode;
    opened.maxLength = body.maxLength;
    qvif::wire::copyName(opened.text, qvif::wire::readName(body.text));
    // The text is sent back as it came, so that menuapp gets a reply to its request even though no
    // keyboard can appear.
    if (!pages_.byMenu(kSoftKeyMenuId)) {
        log_ << "qvengine: no soft keyboard page (menu " << kSoftKeyMenuId << ") is registered; text entry cancelled\n";
        send(qvif::wire::makeMessage(QvifImeEvent::wireKind, opened));
        return;
    }
    // Must precede showPage(), which overwrites `open_`: the session remembers the page to return
    // to.
    text_ = TextSession{open_, opened};
    showPage(kSoftKeyMenuId);
    QvifEvent open;
    open.kind = QvifEvent::kKeyboardOpen;
    open.value = static_cast<int16_t>(body.mode);
    // The event field has 16 bits: -5 becomes 0 and 70000 becomes 65535 instead of wrapping.
    open.maxLength = static_cast<uint16_t>(std::clamp(body.maxLength, 0, 0xffff));
    qvif::wire::copyName(open.text, qvif::wire::readName(body.text));
    // Sent after showPage(), so the keyboard page has been told it is open before it gets the
    // text, and toOpenPage() addresses that page.
    toOpenPage(open);
}

void Engine::imeReply(const Message& message) {
    if (!text_) {
        log_ << "qvengine: ignored a soft keyboard reply with no text entry open\n";
        return;
    }
    // Returned to menuapp unchanged. The session stays open until endTextEntry() ends it.
    send(message);
}

void Engine::endTextEntry() {
    if (!text_) return;
    // Copied first, because the reset destroys the session that holds it.
    const std::optional<int> field = text_->fieldPage;
    text_.reset();
    // Goes back only if the keyboard is still showing; a page opened in the meantime stays.
    if (open_ == kSoftKeyMenuId) showPage(field);
}

// --- screen ----------------------------------------------------------------------

std::string Engine::screenSvg() const {
    // What menuapp's toolkit describes when no page of its own is shown.
    static constexpr std::string_view kNoPageText = "(no page)\n";
    std::string name;
    if (pluginMenu_) name = "plug-in menu " + std::to_string(pluginMenu_->menuId) + " " + pluginMenu_->name;
    else if (const auto open = openPage(); open && (screenText_.empty() || screenText_ == kNoPageText))
        name = open->name;
    if (name.empty()) return screenSvg_;
    return qvif::picture::head(name) + qvif::picture::tail();
}

void Engine::display(const Message& message) {
    // The body is the header, then the text, then the drawing, with no separator: lengths 5 and 10
    // put the text in bytes 0 to 4 behind the header and the drawing in bytes 5 to 14.
    const auto head = qvif::wire::bodyOf<qvif::wire::DisplayHeader>(message);
    const auto* begin = reinterpret_cast<const char*>(message.bytes.data()) + sizeof head;
    std::string text(begin, head.textLength);
    std::string svg(begin + head.textLength, head.svgLength);
    // The same screen sent again is no change: neither the count nor the listener notices it.
    if (text == screenText_ && svg == screenSvg_) return;
    screenText_ = std::move(text);
    screenSvg_ = std::move(svg);
    ++screenCount_;
    // Called last, so the listener finds the new screen and count in place.
    if (screenListener_) screenListener_();
}

}  // namespace qvengine
