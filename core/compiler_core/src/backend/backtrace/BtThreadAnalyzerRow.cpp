/*
 * Holds the row as two maps that must be kept in step: what the cells hold, and how each frame's
 * CFA is tracked. A CFA is followed either by the frame's own offset or, when kInCell is set,
 * through a cell holding an address relative to it. Converter fills a row from a calling
 * convention, Transfer moves it past a transfer list, and EmitTransfer and EmitDiff translate
 * changes into builder calls. Both finish with EmitCfaFromCells when an address held in a cell may
 * have changed.
 */
#include "core/compiler_core/src/backend/backtrace/BtThreadAnalyzerRow.h"

#include <utility>
#include <vector>

#include "ToolUtil/check/GeAssert.h"

using Row = BtThreadAnalyzer::Impl::Row;

// ---- Converter

void Row::Converter::SetValid(bool valid) { GeAssert(valid, "BtThreadAnalyzer:Row::Converter - SetValid false"); }

// The frame's own offset is used only if the CFA is based on its tracking resource, so a
// SetCfaResource for the frame has to come earlier. With a negative data alignment an offset of 16
// is stored as -16, and ExportedOffset turns it back into 16. For another resource the cell holds
// the address CFA-16, which EmitCfaFromCells negates again.
void Row::Converter::SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) {
    FrameState& state = row_.FrameOf(frame);
    const bool positive = description_.FrameDataAlign(frame) > 0;
    state.Set(FrameState::kPositive, positive);
    if (resource == Tracking(frame, state)) {
        state.offset = positive ? offset : -offset;
    } else {
        row_.cells_[factory_.ResourceCell(resource)] = factory_.CfaAddress(frame, -offset);
        state.Set(FrameState::kInCell, true);
    }
}

// Only the fact that an expression is used is kept; the flag takes the frame out of offset
// tracking, so no offset rule is written for it.
void Row::Converter::SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr&) {
    row_.FrameOf(frame).Set(FrameState::kExpression, true);
}

// Erasing differs from storing null: a missing entry means nothing is tracked for the cell, while
// null marks a complex rule.
void Row::Converter::SetUndefined(const OgCfiResourceRef& resource) { row_.cells_.erase(factory_.ResourceCell(resource)); }

void Row::Converter::SetValue(const OgCfiResourceRef& resource, const BtValue* value) {
    // The relation is stored the other way round: "resource R is found in cell V" becomes an entry
    // for V that holds R's cell, and EmitDiff turns it back. A value that is not a cell cannot be
    // a key, so R's own cell is marked complex.
    if (value->IsCell())
        row_.cells_[value] = factory_.ResourceCell(resource);
    else
        row_.cells_[factory_.ResourceCell(resource)] = nullptr;
}

void Row::Converter::SetConcat(const OgCfiResourceRef& resource) { row_.cells_[factory_.ResourceCell(resource)] = nullptr; }

void Row::Converter::CfaNotUsed(const OgCfiFrameRef& frame) { row_.FrameOf(frame).Set(FrameState::kInUse, false); }

void Row::Converter::SetCfaOffset(const OgCfiFrameRef& frame, std::int32_t offset) { row_.FrameOf(frame).offset = offset; }

void Row::Converter::SetCfaResource(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource) {
    row_.FrameOf(frame).resource = resource;
}

// ---- Row

Row Row::FromConvention(const BtCallingConvention& convention, BtValueFactory& factory) {
    Row row;
    Converter converter(row, factory, convention.Description());
    convention.Replay(converter);
    return row;
}

OgCfiResourceRef Row::Tracking(const OgCfiFrameRef& frame, const FrameState& state) {
    return state.resource.IsSet() ? state.resource : frame.Resource();
}

bool Row::TrackedByOffset(const OgCfiFrameRef& frame, const FrameState& state) {
    return (frame.IsStackFrame() || frame.IsBaseAddress()) && !state.Has(FrameState::kInCell) &&
           !state.Has(FrameState::kExpression);
}

bool Row::operator==(const Row& other) const {
    // Cells compare by pointer, so equal values must be the same object. The size check also keeps
    // the second iterator below from running past its end.
    if (cells_ != other.cells_ || frames_.size() != other.frames_.size()) return false;
    // Covers the four lowest flags and leaves out kInUse: flags 23 and 7 count as equal, since 23
    // & 15 is 7.
    constexpr std::uint8_t kCompared = 0x0F;
    auto b = other.frames_.begin();
    for (auto a = frames_.begin(); a != frames_.end(); ++a, ++b) {
        if (!(a->first == b->first) || a->second.offset != b->second.offset ||
            (a->second.flags & kCompared) != (b->second.flags & kCompared) || !(a->second.resource == b->second.resource))
            return false;
    }
    return true;
}

bool Row::IsValid() const {
    for (const auto& [cell, held] : cells_)
        if (cell->kind == BtValue::kHideoutCell && held != nullptr && held->kind == BtValue::kResourceCell) return false;
    for (const auto& [frame, state] : frames_)
        if (!state.Has(FrameState::kValid)) return false;
    return true;
}

bool Row::InUse(const OgCfiFrameRef& frame) const {
    const auto found = frames_.find(frame);
    return found != frames_.end() && found->second.Has(FrameState::kInUse);
}

std::int32_t Row::FrameOffset(const OgCfiFrameRef& frame) const {
    const auto found = frames_.find(frame);
    // An unknown frame also gives 0, so a caller that must tell the two apart has to ask InUse as
    // well.
    return found != frames_.end() ? found->second.ExportedOffset() : 0;
}

void Row::Transfer(const BtTransferList& list) {
    // The moves of a list act at the same time, so all sources are read before anything is
    // written. In a swap of A and B both old contents are collected, both cells erased and then
    // both assigned; erasing after assigning would lose the new contents.
    std::vector<const BtValue*> erase;
    std::vector<std::pair<const BtValue*, const BtValue*>> assign;
    bool addressesMoved = false;
    for (std::size_t i = 0; i < list.MoveCount(); ++i) {
        const BtTransferList::Move& move = list.GetMove(i);
        if (move.from->IsCell()) {
            const auto found = cells_.find(move.from);
            if (found == cells_.end()) continue;
            if (found->second == nullptr)
                GeInternalError("Transfer attempts to move cell with complex rule - concat or expression");
            assign.emplace_back(move.to, found->second);
            erase.push_back(move.from);
        } else if (move.from->kind == BtValue::kVoid) {
            erase.push_back(move.to);
            // The dropped cell may have held a CFA address, so the kInCell flags have to be worked
            // out again.
            addressesMoved = true;
        } else {
            assign.emplace_back(move.to, move.from);
            if (move.from->kind == BtValue::kCfaAddress) FrameOf(move.from->frame).Set(FrameState::kInCell, true);
        }
    }
    for (const BtValue* cell : erase) cells_.erase(cell);
    for (const auto& [cell, held] : assign) {
        const BtValue*& slot = cells_[cell];
        // Overwriting an address may leave its frame without a cell. A slot just created by the
        // lookup is null and does not count.
        if (slot != nullptr && slot->kind == BtValue::kCfaAddress) addressesMoved = true;
        slot = held;
    }
    // Offsets are added for frames tracked in a cell too, so the number is current if the frame
    // returns to offset tracking.
    for (auto& [frame, state] : frames_) {
        state.offset += list.OffsetOf(frame);
        bool valid = false;
        if (list.FrameValid(frame, valid)) state.Set(FrameState::kValid, valid);
        if (addressesMoved) state.Set(FrameState::kInCell, false);
    }
    // The flags were cleared for all frames above and are now set again from the register cells
    // that still hold an address, so the two loops must keep this order.
    if (addressesMoved)
        for (const auto& [cell, held] : cells_)
            if (cell->kind == BtValue::kResourceCell && held != nullptr && held->kind == BtValue::kCfaAddress)
                FrameOf(held->frame).Set(FrameState::kInCell, true);
}

void Row::EmitTransfer(const BtTransferList& list, BtRowBuilder& builder) const {
    Row after = *this;
    after.Transfer(list);
    bool validity = false;
    bool cfa = false;
    for (std::size_t i = 0; i < list.MoveCount(); ++i) {
        const BtTransferList::Move& move = list.GetMove(i);
        const BtValue* held = nullptr;
        if (move.from->IsCell()) {
            const auto found = cells_.find(move.from);
            // A cell without an entry stands for itself here: storing register R, not yet tracked,
            // reports R as found in the target.
            held = found != cells_.end() ? found->second : move.from;
        }
        if (held != nullptr && held->kind == BtValue::kResourceCell) builder.SetValue(held->resource, move.to);
        if (move.to->kind == BtValue::kHideoutCell || move.from->kind == BtValue::kHideoutCell) validity = true;
        const auto target = cells_.find(move.to);
        if (move.from->kind == BtValue::kCfaAddress ||
            (target != cells_.end() && target->second != nullptr && target->second->kind == BtValue::kCfaAddress))
            cfa = true;
    }
    FrameSet emitted;
    for (const auto& [frame, state] : after.frames_) {
        bool flag = false;
        if (list.FrameValid(frame, flag)) validity = true;
        if (TrackedByOffset(frame, state) && list.OffsetOf(frame) != 0) {
            // The state comes from the row after the transfer, so the builder gets the new total:
            // an exported offset of 8 that grows by 8 is written as 16, not as a step.
            if (state.Has(FrameState::kInUse)) builder.SetCfa(frame, Tracking(frame, state), state.ExportedOffset());
            // Marked even when the frame is not in use, so that EmitCfaFromCells leaves it alone.
            emitted.insert(frame);
        }
    }
    if (validity && IsValid() != after.IsValid()) builder.SetValid(after.IsValid());
    if (cfa) after.EmitCfaFromCells(emitted, builder);
}

namespace {

bool IsFrameCellOfUnusedFrame(const Row& row, const BtValue* value) {
    return value->kind == BtValue::kFrameCell && !row.InUse(value->frame);
}

}  // namespace

void Row::EmitDiff(const Row& previous, BtRowBuilder& builder) const {
    bool cfa = false;
    for (const auto& [cell, held] : cells_) {
        const auto before = previous.cells_.find(cell);
        if (before != previous.cells_.end() && before->second == held) continue;
        if (held == nullptr) continue;
        if (held->kind == BtValue::kResourceCell && !IsFrameCellOfUnusedFrame(*this, held) &&
            !IsFrameCellOfUnusedFrame(*this, cell))
            builder.SetValue(held->resource, cell);
        if (held->kind == BtValue::kCfaAddress) cfa = true;
    }
    // An address that vanished has no cell left to report it, so its frame must be described anew
    // from another cell or from its offset.
    for (const auto& [cell, held] : previous.cells_)
        if (cells_.find(cell) == cells_.end() && held != nullptr && held->kind == BtValue::kCfaAddress) cfa = true;
    if (previous.IsValid() != IsValid()) builder.SetValid(IsValid());
    FrameSet emitted;
    for (const auto& [frame, state] : frames_) {
        if (state.Has(FrameState::kInCell) || state.Has(FrameState::kExpression)) continue;
        const auto before = previous.frames_.find(frame);
        // A frame that was in a cell counts as changed even with an equal offset, because the rule
        // written for it may name another resource.
        const bool changed =
            before == previous.frames_.end() || before->second.Has(FrameState::kInCell) || before->second.offset != state.offset;
        if (changed && state.Has(FrameState::kInUse)) builder.SetCfa(frame, Tracking(frame, state), state.ExportedOffset());
        emitted.insert(frame);
    }
    if (cfa) EmitCfaFromCells(emitted, builder);
}

void Row::EmitCfaFromCells(FrameSet& emitted, BtRowBuilder& builder) const {
    for (const auto& [cell, held] : cells_) {
        if (cell->kind != BtValue::kResourceCell || held == nullptr || held->kind != BtValue::kCfaAddress) continue;
        // The first cell in map order wins when several registers hold addresses of one frame. The
        // insert also keeps out frames the caller has already handled.
        if (!emitted.insert(held->frame).second) continue;
        if (InUse(held->frame)) builder.SetCfa(held->frame, cell->resource, -held->offset);
    }
    // Frames that no register cell describes fall back to their own offset, as after the register
    // holding the address was overwritten.
    for (const auto& [frame, state] : frames_) {
        if (!TrackedByOffset(frame, state) || emitted.count(frame) != 0) continue;
        if (state.Has(FrameState::kInUse)) builder.SetCfa(frame, Tracking(frame, state), state.ExportedOffset());
    }
}
