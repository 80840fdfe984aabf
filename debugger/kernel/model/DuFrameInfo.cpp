/*
 * Works out which function's call-frame information applies to a frame, and from it computes frame
 * addresses and the state of the caller. AddBlock stores a block per function range, and index_
 * tells which blocks cover a location. Where several do, FindBlock walks outwards through the
 * blocks with the unwind flag and compares the callers it meets with each block's caller list. The
 * chosen block looks up the rule row for the frame's pc, applies the rules to the callee and lays
 * the result over it as a BacktraceRemapper, whose location is the return address.
 */
#include "debugger/kernel/model/DuFrameInfo.h"

#include <algorithm>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgCfiRawBlock.h"
#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "ToolUtil/debuginfo/OgLocationEvaluator.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuRemapper.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/DuZones.h"

using namespace dbginfo;

// The call-frame information of one function at its base location.
class DuFrameInfo::Block {
public:
    // names_ is read through info_, because the parameter has been moved from by then; this works
    // only while info_ is declared before names_. The pointer must not be null, which AddBlock
    // checks beforehand.
    Block(const DcLocation& base, std::shared_ptr<const OgCallFrameInfo> info, const PaSymbol* function)
        : base_(base), info_(std::move(info)), function_(function), names_(info_->GetCommon()->GetNames()) {}

    DcLocation Start() const { return base_; }
    DcLocation End() const { return base_.Advance(info_->CodeSize()); }
    const PaSymbol* Function() const { return function_; }
    bool HasUnwindFlag() const { return info_->IsPicker(); }
    bool HasCallerList() const { return info_->HasConditions(); }
    std::vector<DcLocation> CallerList() const;

    std::int16_t FrameAddress(std::uint32_t frame, DuRemapper* remapper, DcLocation& out) const;
    GeRcPtr<DuRemapper> UnwindFrom(DuRemapper* remapper) const;

private:
    // The value counts only while known is set; a missing location or a failed read leaves known
    // false.
    struct Value {
        bool known = false;
        std::uint64_t value = 0;
    };

    // What one unwind step builds: the caller's state over the callee, and the values of
    // resources without a location (they serve the return address).
    struct Unwinding {
        DuRemapper* callee;
        GeRcPtr<BacktraceRemapper> caller;
        // Refers to the row held by UnwindFrom, so an Unwinding must not outlive that call.
        const OgCfiRow& row;
        // Indexed by resource number, like kept. A skipped resource gets no rule of its own,
        // because it has no location or because the rule of a resource it is part of covers it.
        std::vector<bool> skipped;
        // Rules that compute a value enter it here even for a resource with a location, and
        // LoadCallerValue looks here before it reads through the caller.
        std::vector<Value> kept;
    };

    bool RowAtFrame(DuRemapper* remapper, OgCfiRow& row) const;
    void RecordResources(Unwinding& state) const;
    void ApplyRule(Unwinding& state, std::uint32_t index) const;
    // Cells over the resource's location (part by part for a resource made of parts).
    void Cover(Unwinding& state, std::uint32_t index, const BacktraceRemapper::Cell& cell, std::uint64_t value) const;
    Value LoadCallerValue(const Unwinding& state, const OgCfiResourceRef& resource) const;
    // The value of a rule's location expression in the frame of `remapper`.
    std::uint64_t Evaluate(const OgLocationExprPtr& expression, const OgCfiRow& row, DuRemapper* remapper) const;

    friend class FrameExprLoader;
    std::int16_t FrameAddressIn(const OgCfiRow& row, std::uint32_t frame, DuRemapper* remapper, DcLocation& out) const;
    // The value of a resource in the frame of `remapper`.
    Value LoadResource(const OgCfiResourceRef& resource, const OgCfiRow& row, DuRemapper* remapper) const;
    bool ResourceLocation(const OgCfiResourceRef& resource, const OgCfiRow& row, DuRemapper* remapper,
                          DcLocation& location) const;

    DcLocation base_;
    std::shared_ptr<const OgCallFrameInfo> info_;
    const PaSymbol* function_;
    OgCfiNamesPtr names_;
};

namespace {

// Reads `bits` bits at a location through a remapper as one item (the processor applies the
// zone's byte order).
bool ReadItem(DuRemapper* remapper, const DcLocation& location, std::uint32_t bits, std::uint64_t& value) {
    return DuReadMemory64(remapper, location, 1, &value, bits, nullptr) == 0;
}

// Only the low 16 bits of the processor's answer are tested as the status, with 0 as success.
bool ToLocation(std::int32_t memoryType, std::uint64_t address, DcLocation& location) {
    return (DuProcessor().MemoryKindToLocation(static_cast<std::uint32_t>(memoryType), address, &location) & 0xFFFF) == 0;
}

// The location `offset` bytes away (either direction) in whole address units.
DcLocation Offset(const DcLocation& location, std::int32_t offset) {
    // At least 1, so that a zone reporting no unit size cannot cause a division by zero.
    const std::uint32_t unit = std::max<std::uint32_t>(1, ZoneUnitBytes(location.zone));
    // The size of a negative offset is formed in unsigned arithmetic, which also holds for the
    // smallest 32-bit value. With two-byte units, an offset of -4 becomes 4 / 2 = 2 units back.
    return offset >= 0 ? location.Plus(static_cast<std::uint32_t>(offset) / unit)
                       : location.Minus((0u - static_cast<std::uint32_t>(offset)) / unit);
}

// Rounds up to whole bytes: 12 bits give 19 / 8 = 2.
std::uint32_t Bytes(const OgCfiResourceRef& resource) { return static_cast<std::uint32_t>(resource.Size() + 7) / 8; }

// The bytes of a value in a zone's byte order.
std::vector<std::uint8_t> ValueBytes(std::uint64_t value, std::uint32_t bytes, std::uint32_t zone) {
    std::vector<std::uint8_t> result(bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) {
        // For 0x1234 in two bytes, the big-endian shifts are 8 and 0, giving 12 34; the
        // little-endian shifts are 0 and 8, giving 34 12.
        const std::uint32_t shift = 8 * (ZoneIsBigEndian(zone) ? bytes - 1 - i : i);
        // A shift by 64 or more would be undefined for a 64-bit value, so bytes beyond its width
        // become 0.
        result[i] = shift < 64 ? static_cast<std::uint8_t>(value >> shift) : 0;
    }
    return result;
}

}  // namespace

// Lets the location expressions of call-frame rules read the frame they unwind: registers and
// frame cells through the frame's remapper, frame addresses by the block's rules, and memory
// from the real target (the global context), as the expressions address it.
class FrameExprLoader : public OgLocationExpr::Loader {
public:
    FrameExprLoader(const DuFrameInfo::Block& block, const OgCfiRow& row, DuRemapper* remapper)
        : block_(block), row_(row), remapper_(remapper) {}

    // An expression takes a bare number, so the known flag is not passed on; a resource without a
    // location reads as 0.
    std::uint64_t RegisterValue(const OgCfiResourceRef& resource) override {
        return block_.LoadResource(resource, row_, remapper_).value;
    }
    // An address that cannot be computed loads as 0.
    std::uint64_t FrameAddress(const OgCfiFrameRef& frame) override {
        DcLocation location;
        block_.FrameAddressIn(row_, frame.Index(), remapper_, location);
        return location.address;
    }
    std::uint64_t Load(std::uint64_t address, std::uint8_t size, std::int32_t memoryType) override {
        DcLocation location;
        ToLocation(memoryType, address, location);
        std::uint64_t value = 0;
        ReadMemory64(location, 1, &value, std::uint32_t{size} * 8, nullptr);
        return value;
    }

private:
    const DuFrameInfo::Block& block_;
    const OgCfiRow& row_;
    DuRemapper* remapper_;
};

std::uint64_t DuFrameInfo::Block::Evaluate(const OgLocationExprPtr& expression, const OgCfiRow& row,
                                           DuRemapper* remapper) const {
    FrameExprLoader loader(*this, row, remapper);
    // The leading :: is needed, since inside this member the name Evaluate would otherwise find
    // only the member and hide the free function.
    return ::Evaluate(expression, loader);
}

std::vector<DcLocation> DuFrameInfo::Block::CallerList() const {
    // Each entry is an encoded memory kind (the kind tag in the low three bits, the memory type
    // above it) and an address.
    std::vector<DcLocation> callers;
    for (std::uint32_t i = 0; i < info_->ConditionCount(); ++i) {
        // A word of 26, for example, holds tag 2 and memory type 26 >> 3 = 3. Each condition
        // yields one entry, in order, because FindBlock compares the list position by position
        // with the callers it walked.
        const auto& [word, address] = info_->GetCondition(i);
        DcLocation location;
        ToLocation(static_cast<std::int32_t>(word >> 3), address, location);
        callers.push_back(location);
    }
    return callers;
}

bool DuFrameInfo::Block::RowAtFrame(DuRemapper* remapper, OgCfiRow& row) const {
    DcLocation pc;
    // The range is half open. The check must come before the byte distance is taken, which is
    // meaningful only for a pc at or after the base.
    if (remapper->GetLocation(pc) != 0 || pc < base_ || !(pc < End())) return false;
    row = RowAt(*info_, static_cast<std::uint32_t>(pc.BytesFrom(base_)));
    return row.valid;
}

// Serves callers that have no row yet; the unwinding code already holds one and calls
// FrameAddressIn directly.
std::int16_t DuFrameInfo::Block::FrameAddress(std::uint32_t frame, DuRemapper* remapper, DcLocation& out) const {
    OgCfiRow row;
    if (!RowAtFrame(remapper, row)) return -1;
    return FrameAddressIn(row, frame, remapper, out);
}

// Answers 0 on success. A rule based on a frame cell leads through LoadResource and
// ResourceLocation back into this method for the frame that holds the cell.
std::int16_t DuFrameInfo::Block::FrameAddressIn(const OgCfiRow& row, std::uint32_t frame, DuRemapper* remapper,
                                                DcLocation& out) const {
    if (frame >= row.cfa.size()) return -1;
    const OgCfiCfaRule& rule = row.cfa[frame];
    const OgCfiFrameRef frameRef = names_->Frame(frame);
    switch (rule.kind) {
    case OgCfiCfaRule::kResourceOffset: {
        const Value value = LoadResource(rule.resource, row, remapper);
        DcLocation location;
        if (!value.known || !ToLocation(frameRef.MemoryType(), value.value, location)) return -1;
        // With a resource value of 0x1000 and an offset of 8, a byte-addressed zone gives 0x1008.
        out = Offset(location, rule.offset);
        return 0;
    }
    case OgCfiCfaRule::kUsed:
        // A static overlay frame lies at the place named after the frame.
        return DuCurrentModel().SymbolAddressInScope(function_, frameRef.OverlayName(), out);
    case OgCfiCfaRule::kExpression: {
        DcLocation location;
        if (!rule.expression || !ToLocation(frameRef.MemoryType(), Evaluate(rule.expression, row, remapper), location))
            return -1;
        out = location;
        return 0;
    }
    default: return -1;
    }
}

// A frame cell lies at an offset from its frame's address, a virtual resource lies nowhere, and
// what remains is a register that the processor finds by its raw name. The virtual test must
// precede that lookup.
bool DuFrameInfo::Block::ResourceLocation(const OgCfiResourceRef& resource, const OgCfiRow& row, DuRemapper* remapper,
                                          DcLocation& location) const {
    if (resource.IsFrameCell()) {
        DcLocation frame;
        if (FrameAddressIn(row, resource.Frame().Index(), remapper, frame) != 0) return false;
        location = Offset(frame, resource.FrameOffset());
        return true;
    }
    if (resource.IsVirtual()) return false;
    return (DuProcessor().FindRegisterLocation(remapper, resource.RawName().c_str(), &location) & 0xFFFF) == 0;
}

DuFrameInfo::Block::Value DuFrameInfo::Block::LoadResource(const OgCfiResourceRef& resource, const OgCfiRow& row,
                                                            DuRemapper* remapper) const {
    Value result;
    if (resource.PartCount() > 0) {
        result.known = true;
        for (std::uint32_t j = 0; j < resource.PartCount(); ++j) {
            const Value part = LoadResource(resource.Part(j), row, remapper);
            if (!part.known) return {};
            const int bits = resource.Part(j).Size();
            // The first part ends up most significant: parts of 8 bits holding 0x12 and 0x34 give
            // 0x1234. A part of 64 bits or more pushes out all that came before it, and a shift
            // that wide would be undefined, hence the 0.
            result.value = (bits >= 64 ? 0 : result.value << bits) | part.value;
        }
        return result;
    }
    DcLocation location;
    if (!ResourceLocation(resource, row, remapper, location)) return {};
    result.known = ReadItem(remapper, location, static_cast<std::uint32_t>(resource.Size()), result.value);
    return result;
}

// The order is fixed: RecordResources sizes the tables, ApplyRule fills them, and only then can
// LoadCallerValue find the return address. An empty pointer means that no caller could be worked
// out, or that the step made no progress.
GeRcPtr<DuRemapper> DuFrameInfo::Block::UnwindFrom(DuRemapper* remapper) const {
    OgCfiRow row;
    if (!RowAtFrame(remapper, row)) return {};
    const OgCfiResourceRef returnAddress = info_->GetCommon()->ReturnAddress();
    if (returnAddress.Index() >= row.resources.size()) return {};
    // An undefined return address leaves no caller to compute, so unwinding ends at this frame.
    if (row.resources[returnAddress.Index()].kind == OgCfiResourceRule::kUndefined) return {};

    Unwinding state{remapper, GeRcPtr<BacktraceRemapper>(new BacktraceRemapper(GeRcPtr<DuRemapper>(remapper))), row, {}, {}};
    RecordResources(state);
    // Every rule reads the callee and writes to the caller, so no rule disturbs what a later one
    // reads. Both bounds are tested because the row's rules and the resource names come from
    // different tables.
    for (std::uint32_t i = 0; i < state.kept.size() && i < row.resources.size(); ++i)
        if (!state.skipped[i]) ApplyRule(state, i);

    const Value ra = LoadCallerValue(state, returnAddress);
    DcLocation callerPc;
    if (!ra.known || !ToLocation(info_->GetCommon()->ReturnAddressSpace(), ra.value, callerPc)) return {};
    state.caller->SetLocation(callerPc);

    // No progress: the same location and the same frame addresses would unwind forever.
    DcLocation calleePc;
    remapper->GetLocation(calleePc);
    // The same pc alone proves nothing, since a recursive function can return to it with another
    // frame. Two frame addresses that fail with the same status count as equal.
    if (callerPc == calleePc) {
        bool same = true;
        for (std::uint32_t f = 0; f < row.cfa.size() && same; ++f) {
            DcLocation inner, outer;
            const std::int16_t a = FrameAddressIn(row, f, remapper, inner);
            const std::int16_t b = FrameAddressIn(row, f, state.caller.Get(), outer);
            same = a == b && (a != 0 || inner == outer);
        }
        if (same) return {};
    }
    return GeRcPtr<DuRemapper>(state.caller.Get());
}

// Prepares the caller's resource table and the two vectors of the state, all with one entry per
// named resource, so that ApplyRule and Cover can index them by the same number.
void DuFrameInfo::Block::RecordResources(Unwinding& state) const {
    const std::uint32_t count = names_->ResourceCount();
    state.skipped.assign(count, false);
    state.kept.assign(count, Value());
    std::vector<BacktraceRemapper::Resource>& table = state.caller->Resources();
    table.assign(count, BacktraceRemapper::Resource());
    for (std::uint32_t i = 0; i < count; ++i) {
        const OgCfiResourceRef resource = names_->Resource(i);
        table[i].size = Bytes(resource);
        if (resource.PartCount() == 0 && !resource.IsVirtual()) {
            // Locations are taken in the callee's frame, because the caller is described as cells
            // laid over those same places.
            table[i].valid = ResourceLocation(resource, state.row, state.callee, table[i].location);
            // A register that the processor cannot find is dropped here. A frame cell without a
            // location keeps its rule, since ApplyRule can still record its value in kept.
            if (!table[i].valid && !resource.IsFrameCell()) state.skipped[i] = true;
        }
        // The parts of a resource are governed by its rule unless it is a plain concatenation.
        const bool concatenated = i < state.row.resources.size() && state.row.resources[i].kind == OgCfiResourceRule::kConcat;
        // Without this, a part's own rule could overwrite the cells that the rule of the whole has
        // set.
        if (resource.PartCount() > 0 && !concatenated)
            for (std::uint32_t j = 0; j < resource.PartCount(); ++j)
                if (resource.Part(j).Index() < count) state.skipped[resource.Part(j).Index()] = true;
    }
}

void DuFrameInfo::Block::Cover(Unwinding& state, std::uint32_t index, const BacktraceRemapper::Cell& cell,
                               std::uint64_t value) const {
    const OgCfiResourceRef resource = names_->Resource(index);
    if (resource.PartCount() > 0) {
        // Part by part, the first part holding the value's most significant bits; a saved value
        // lies in the same order at the save location.
        std::uint32_t bitsAfter = 0;
        // Sums the widths of all parts first, so that the loop below can count down to the bits
        // that follow each one.
        for (std::uint32_t j = 0; j < resource.PartCount(); ++j) bitsAfter += static_cast<std::uint32_t>(resource.Part(j).Size());
        DcLocation saved = cell.saved;
        for (std::uint32_t j = 0; j < resource.PartCount(); ++j) {
            const OgCfiResourceRef part = resource.Part(j);
            // With parts of 16 and 8 bits the count goes 24, 8, 0: the first part receives value
            // >> 8 and the second the value unshifted, of which ValueBytes later keeps only the
            // part's own bytes.
            bitsAfter -= static_cast<std::uint32_t>(part.Size());
            BacktraceRemapper::Cell piece = cell;
            piece.saved = saved;
            if (part.Index() < state.kept.size())
                Cover(state, part.Index(), piece, bitsAfter >= 64 ? 0 : value >> bitsAfter);
            // The save location moves on by whole bytes, so after a 16-bit part the next one is
            // expected 2 bytes further.
            saved = saved.Advance(Bytes(part));
        }
        return;
    }
    const BacktraceRemapper::Resource& entry = state.caller->Resources()[index];
    // There is no place to put cells on; the value of such a resource can live only in kept.
    if (!entry.valid) return;
    const DcLocation at = entry.location;
    const std::uint32_t unit = std::max<std::uint32_t>(1, ZoneUnitBytes(at.zone));
    const std::vector<std::uint8_t> bytes = ValueBytes(value, entry.size, at.zone);
    // Sets one cell per address unit. A 4-byte resource with two-byte units gets cells at offsets
    // 0 and 2, each with its own save location or its own two bytes; the last cell may hold fewer.
    for (std::uint32_t offset = 0; offset < entry.size; offset += unit) {
        BacktraceRemapper::Cell piece = cell;
        if (cell.kind == BacktraceRemapper::Cell::kSaved) piece.saved = cell.saved.Advance(offset);
        if (cell.kind == BacktraceRemapper::Cell::kValue)
            piece.value.assign(bytes.begin() + offset, bytes.begin() + std::min<std::uint32_t>(offset + unit, entry.size));
        state.caller->SetCell(at.Advance(offset), piece);
    }
}

// A case that returns has dealt with the resource; one that breaks could not determine the
// caller's value and falls through to the end, where the resource is marked lost.
void DuFrameInfo::Block::ApplyRule(Unwinding& state, std::uint32_t index) const {
    const OgCfiResourceRule& rule = state.row.resources[index];
    const OgCfiResourceRef resource = names_->Resource(index);
    // A resource made of parts has no location of its own in the table, but its parts may have
    // one, so it goes to Cover as well.
    const bool located = state.caller->Resources()[index].valid || resource.PartCount() > 0;
    DcLocation save;
    switch (rule.kind) {
    case OgCfiResourceRule::kNotGiven:
    case OgCfiResourceRule::kSameValue:
    case OgCfiResourceRule::kConcat: return;  // the caller sees the callee's value
    case OgCfiResourceRule::kAtFrame:
    case OgCfiResourceRule::kInResource: {
        DcLocation frame;
        const bool saveKnown = rule.kind == OgCfiResourceRule::kAtFrame
                                   ? FrameAddressIn(state.row, rule.frame.Index(), state.callee, frame) == 0
                                   : ResourceLocation(rule.resource, state.row, state.callee, save);
        // For the other kind, ResourceLocation has already filled in save.
        if (rule.kind == OgCfiResourceRule::kAtFrame) save = Offset(frame, rule.offset);
        if (!saveKnown) break;
        if (located) {
            // Only the save location is recorded, not the contents found there.
            Cover(state, index, {BacktraceRemapper::Cell::kSaved, save, {}, 1}, 0);
        } else {
            std::uint64_t value = 0;
            // With no location to cover, the value is read at once and kept; a failed read leaves
            // it unknown.
            if (ReadItem(state.callee, save, static_cast<std::uint32_t>(resource.Size()), value)) state.kept[index] = {true, value};
        }
        return;
    }
    case OgCfiResourceRule::kFrameAddress: {
        DcLocation frame;
        if (FrameAddressIn(state.row, rule.frame.Index(), state.callee, frame) != 0) break;
        // Here the address itself is the caller's value, not the memory it points to: a frame at
        // 0x2000 with offset 0 gives 0x2000.
        const std::uint64_t address = Offset(frame, rule.offset).address;
        state.kept[index] = {true, address};
        Cover(state, index, {BacktraceRemapper::Cell::kValue, {}, {}, 1}, address);
        return;
    }
    case OgCfiResourceRule::kExpression: {
        if (!rule.expression) break;
        const std::uint64_t value = Evaluate(rule.expression, state.row, state.callee);
        state.kept[index] = {true, value};
        Cover(state, index, {BacktraceRemapper::Cell::kValue, {}, {}, 1}, value);
        return;
    }
    default: break;  // undefined
    }
    Cover(state, index, {BacktraceRemapper::Cell::kLost, {}, {}, 1}, 0);
}

// Must run after the rules have been applied. A resource made of parts is put together from them,
// most significant first, and its own kept entry is not consulted.
DuFrameInfo::Block::Value DuFrameInfo::Block::LoadCallerValue(const Unwinding& state, const OgCfiResourceRef& resource) const {
    if (resource.PartCount() > 0) {
        Value whole{true, 0};
        for (std::uint32_t j = 0; j < resource.PartCount() && whole.known; ++j) {
            const OgCfiResourceRef part = resource.Part(j);
            const Value value = LoadCallerValue(state, part);
            whole.known = value.known;
            whole.value = (part.Size() >= 64 ? 0 : whole.value << part.Size()) | value.value;
        }
        return whole;
    }
    const std::uint32_t index = resource.Index();
    if (index >= state.kept.size()) return {};
    if (state.kept[index].known) return state.kept[index];
    const BacktraceRemapper::Resource& entry = state.caller->Resources()[index];
    Value result;
    // Reads through the caller and not the callee, so that the cells set by the rules take effect.
    if (entry.valid)
        result.known = ReadItem(state.caller.Get(), entry.location, static_cast<std::uint32_t>(resource.Size()), result.value);
    return result;
}

DuFrameInfo::DuFrameInfo() = default;
DuFrameInfo::~DuFrameInfo() = default;

void DuFrameInfo::AddBlock(const DcLocation& base, std::shared_ptr<const OgCallFrameInfo> info, const PaSymbol* function) {
    // A block without code would cover no address, so it is not stored.
    if (!info || info->CodeSize() == 0) return;
    auto block = std::make_unique<Block>(base, std::move(info), function);
    // The index holds a bare pointer. It stays valid when the unique_ptr moves into blocks_, since
    // the block itself does not move.
    index_.Add(block->Start(), block->End(), block.get());
    blocks_.push_back(std::move(block));
}

void DuFrameInfo::AddBlock(const DcLocation& base, const OgCfiRawBlock* block, const OgCfiSegmentResolver& translator,
                           const PaSymbol* function) {
    // A null raw block is ignored here, and a null result of the conversion is dropped by the
    // other overload.
    if (block) AddBlock(base, std::shared_ptr<const OgCallFrameInfo>(block->MakeCallFrameInfo(translator)), function);
}

void DuFrameInfo::Finish() { index_.Finish(); }

const std::vector<const DuFrameInfo::Block*>* DuFrameInfo::BlocksAt(const DcLocation& location) const {
    return index_.At(location);
}

// Appends the caller locations to chain, innermost first, so chain must come in empty. True means
// the walk reached a place without a flagged block; false means that a step failed or the frame
// limit was hit.
bool DuFrameInfo::WalkOutwards(DuRemapper* remapper, std::vector<const Block*> candidates, std::vector<DcLocation>& chain) {
    // Target memory decides how far the walk goes; a corrupted stack must not keep it going.
    constexpr std::size_t kMaxFrames = 4096;
    GeRcPtr<DuRemapper> frame(remapper);
    while (chain.size() < kMaxFrames) {
        // The block is chosen by its flag and not by FindBlock, which would start this same walk
        // again wherever several blocks share a location.
        const auto flagged = std::find_if(candidates.begin(), candidates.end(), [](const Block* b) { return b->HasUnwindFlag(); });
        if (flagged == candidates.end()) return true;
        GeRcPtr<DuRemapper> caller = (*flagged)->UnwindFrom(frame.Get());
        DcLocation location;
        if (!caller || caller->GetLocation(location) != 0) return false;
        chain.push_back(location);
        const std::vector<const Block*>* next = BlocksAt(location);
        if (!next || next->empty()) return true;
        candidates = *next;
        frame = caller;
    }
    return false;
}

const DuFrameInfo::Block* DuFrameInfo::FindBlock(DuRemapper* remapper) {
    DcLocation pc;
    if (!remapper || remapper->GetLocation(pc) != 0) return nullptr;
    const std::vector<const Block*>* blocks = BlocksAt(pc);
    if (!blocks || blocks->empty()) return nullptr;
    // A single block needs no telling apart, so the walk through target memory is saved.
    if (blocks->size() == 1) return blocks->front();
    std::vector<DcLocation> chain;
    if (!WalkOutwards(remapper, *blocks, chain)) return nullptr;
    for (const Block* block : *blocks) {
        if (!block->HasCallerList()) continue;
        const std::vector<DcLocation> callers = block->CallerList();
        // Comparing the sizes first keeps std::equal from running past the end of chain, and
        // demands a full match: a list of one caller does not fit a chain of two.
        if (callers.size() == chain.size() && std::equal(callers.begin(), callers.end(), chain.begin())) return block;
    }
    // With no matching list, the first block that has neither a caller list nor the unwind flag
    // serves as the general case.
    for (const Block* block : *blocks)
        if (!block->HasCallerList() && !block->HasUnwindFlag()) return block;
    return nullptr;
}

GeRcPtr<DuRemapper> DuFrameInfo::Unwind(DuRemapper* remapper) {
    const Block* block = FindBlock(remapper);
    return block ? block->UnwindFrom(remapper) : GeRcPtr<DuRemapper>();
}

const PaSymbol* DuFrameInfo::FunctionOfFrame(DuRemapper* remapper) {
    const Block* block = FindBlock(remapper);
    return block ? block->Function() : nullptr;
}

// Finds the caller lists of the other blocks that share the frame's location. The walk appends to
// chain, so it must be passed in empty.
bool DuFrameInfo::OverlayCandidates(DuRemapper* remapper, std::vector<DcLocation>& chain,
                                    std::vector<std::vector<DcLocation>>& candidates) {
    DcLocation pc;
    if (!remapper || remapper->GetLocation(pc) != 0) return false;
    const std::vector<const Block*>* blocks = BlocksAt(pc);
    if (!blocks || blocks->size() < 2) return false;
    if (!WalkOutwards(remapper, *blocks, chain)) return false;
    candidates.clear();
    for (const Block* block : *blocks)
        if (block->HasCallerList()) candidates.push_back(block->CallerList());
    // The list equal to the actual chain belongs to the frame's own block and is taken out: with
    // lists {A} and {B} and chain {A}, only {B} remains. The answer is true even if nothing
    // remains.
    const auto own = std::find(candidates.begin(), candidates.end(), chain);
    if (own != candidates.end()) {
        candidates.erase(own);
        return true;
    }
    chain.clear();
    candidates.clear();
    return false;
}

DcLocation& DuFrameInfo::FrameLocation(DcLocation& out, DuRemapper* remapper, int selector) {
    const Block* block = FindBlock(remapper);
    if (!block) throw DeSubExprException(12);
    // Reset first, so that a selector beyond the row's frames yields a default location and not
    // the caller's old one. A selector of -1 becomes 4294967295 as unsigned and fails that same
    // range check.
    out = DcLocation();
    block->FrameAddress(static_cast<std::uint32_t>(selector), remapper, out);
    return out;
}
