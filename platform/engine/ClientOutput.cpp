/*
 * Messages are turned into one run of bytes that the socket drains from the front, and a newer
 * state may overwrite its waiting copy inside that run. MergeRules gives each state message a key,
 * and ClientOutput keeps under that key where the latest copy starts. That place is a stream
 * position, so it stays valid when taken drops sent bytes and moves base_ forward. Messages must
 * be appended in sending order, and taken must be told of each write before unsent is read again.
 */
#include "ClientOutput.h"

#include <algorithm>

#include "Engine.h"
#include "qvif/merge.h"

namespace qvengine {
namespace {

using qvif::wire::Message;
using qvif::wire::MemoryTableHeader;

// The bits of a command block's mask word: the command, its result, its progress.
constexpr uint32_t kCommandBlockBits = (1u << 0) | (1u << 1) | (1u << 2);
// What has left is dropped from the front once it is this much and at
// least half of what is kept.
constexpr size_t kCompactAt = 64 * 1024;

// The kind fills the upper half, so equal instance numbers of different kinds stay apart: kind 2,
// instance 3 gives 0x200000003.
constexpr uint64_t keyOf(uint16_t kind, uint32_t instance) { return uint64_t(kind) << 32 | instance; }

}  // namespace

MergeRules::MergeRules(std::span<const qvif::RecordInfo* const> catalog) {
    for (const qvif::RecordInfo* info : catalog) {
        // Events have no mask words: each one counts.
        if (info->masks.empty()) continue;
        Shape shape{info, instanceOffset(*info), {}};
        for (const CommandBlockLayout& block : Engine::commandBlocks(*info)) shape.commandWords.push_back(block.mask);
        shapes_.emplace(info->kind, std::move(shape));
    }
}

std::optional<MergeRules::State> MergeRules::stateOf(const Message& m) const {
    if (m.kind == qvif::wire::kindNumber(qvif::wire::Control::MemoryTable)) {
        if (m.bytes.size() < sizeof(MemoryTableHeader)) return std::nullopt;
        return State{keyOf(m.kind, qvif::wire::bodyOf<MemoryTableHeader>(m).table), true, true};
    }
    const auto it = shapes_.find(m.kind);
    if (it == shapes_.end()) return std::nullopt;
    const Shape& shape = it->second;
    if (m.bytes.size() != shape.info->size) return std::nullopt;
    // A negative offset means that the record has no instance field, so its reports share the key
    // of instance 0.
    const uint32_t instance = shape.instanceOffset < 0 ? 0 : m.bytes[size_t(shape.instanceOffset)];
    bool mergeable = true;
    for (uint16_t word : shape.commandWords)
        if (qvif::readMask(m.bytes, word) & kCommandBlockBits) mergeable = false;
    return State{keyOf(m.kind, instance), false, mergeable};
}

void MergeRules::combine(uint16_t kind, std::span<uint8_t> older, std::span<const uint8_t> newer) const {
    const auto it = shapes_.find(kind);
    if (it == shapes_.end()) {
        std::copy(newer.begin(), newer.end(), older.begin());
        return;
    }
    const auto masks = it->second.info->masks;
    std::vector<uint32_t> words;
    words.reserve(masks.size());
    // The words are ORed before the copy below wipes out the older masks: 0b0001 and 0b0100 leave
    // 0b0101.
    for (uint16_t off : masks) words.push_back(qvif::readMask(older, off) | qvif::readMask(newer, off));
    std::copy(newer.begin(), newer.end(), older.begin());
    for (size_t i = 0; i < masks.size(); ++i) qvif::writeMask(older, masks[i], words[i]);
}

void ClientOutput::append(const Message& m) {
    ++queuedSinceTaken_;
    const std::optional<MergeRules::State> state = rules_->stateOf(m);
    if (state) {
        // A report stays behind the tables sent just before it.
        const bool mayMerge = state->table || !tableAppended_;
        // A table that merged adds nothing at the end, so it leaves the flag as it was; a report
        // uses the flag up.
        const bool merged = mayMerge && mergeInto(*state, m);
        if (state->table)
            tableAppended_ = tableAppended_ || !merged;
        else
            tableAppended_ = false;
        if (merged) {
            ++merged_;
            return;
        }
        // The frame is not in bytes_ yet, so the present end is where it will start. Unmergeable
        // copies are entered too, which keeps a later report from reaching past them.
        latest_[state->key] = Copy{base_ + bytes_.size(), uint32_t(m.bytes.size()), state->mergeable};
    }
    qvif::wire::appendFrame(bytes_, m);
}

bool ClientOutput::mergeInto(const MergeRules::State& state, const Message& m) {
    if (unsentSize() < mergeFrom_) return false;
    const auto it = latest_.find(state.key);
    if (it == latest_.end()) return false;
    const Copy& older = it->second;
    // The position is that of the frame's header, so a frame with even one byte sent fails this
    // test.
    const bool unsent = older.at >= base_ + sentFrom_;
    if (!state.mergeable || !older.mergeable || !unsent || older.length != m.bytes.size()) return false;
    const size_t payload = size_t(older.at - base_) + qvif::wire::kHeaderSize;
    const std::span<uint8_t> into(bytes_.data() + payload, older.length);
    if (state.table)
        std::copy(m.bytes.begin(), m.bytes.end(), into.begin());
    else
        rules_->combine(m.kind, into, m.bytes);
    return true;
}

void ClientOutput::taken(size_t n) {
    if (n == 0) return;
    sentFrom_ += std::min(n, unsentSize());
    queuedSinceTaken_ = 0;
    // With 300 KiB kept, 100 KiB sent stays in place, while 150 KiB is dropped; this saves moving
    // the rest after each small write.
    if (sentFrom_ < bytes_.size() && (sentFrom_ < kCompactAt || sentFrom_ * 2 < bytes_.size())) return;
    bytes_.erase(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(sentFrom_));
    base_ += sentFrom_;
    sentFrom_ = 0;
    if (bytes_.empty()) latest_.clear();
}

}  // namespace qvengine
