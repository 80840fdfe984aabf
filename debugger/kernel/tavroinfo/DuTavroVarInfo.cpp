/*
 * Answers questions about labels, static variable states and named segments from the tables the
 * recorder filled, and turns the recorded scopes and symbols into the base class's ranges and
 * symbols. The look-ups return an empty value or null for an unknown symbol or module instead of
 * failing. Finish has to come after the recorder's last record, since it takes over only the
 * scopes and symbols present at that moment.
 */
#include "debugger/kernel/tavroinfo/DuTavroVarInfo.h"

#include <memory>

#include "debugger/kernel/model/DuScopeObject.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/typemodel/DuScopeMembers.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

// A function body of the file as a scope of the variable information: the states of its
// automatic variables, and its function's block for every offset (the recorder gives no code
// ranges for the lexical blocks inside).
class TavroScope : public DuScopeObject {
public:
    explicit TavroScope(const DuTavroVarInfo::ScopeRecord& record) : record_(record) {}

    std::uint32_t Size() const override { return record_.size; }
    const DiPieceTable* States(const PaSymbol* symbol) const override {
        if (!record_.states) return nullptr;
        // The table belongs to the shared state map, which the copied record keeps alive as long
        // as this scope exists.
        const auto found = record_.states->find(symbol);
        return found == record_.states->end() ? nullptr : &found->second;
    }
    const DuScopeMembers* ScopeAt(std::uint64_t) const override { return record_.scope; }
    const PaSymbol* Function() const override {
        const PaFunctionSymbol* function = record_.scope ? record_.scope->Function() : nullptr;
        return function ? static_cast<const PaSymbol*>(function) : nullptr;
    }
    DiSourceRange SourceRange() const override { return record_.scope ? record_.scope->Range() : DiSourceRange(); }

private:
    DuTavroVarInfo::ScopeRecord record_;
};

// Static variables' live ranges are recorded at code labels of this memory type.
constexpr std::uint32_t kCodeMemoryType = 1;

}  // namespace

TvLabel DuTavroVarInfo::SymbolLabel(const PaSymbol* symbol) const {
    const auto found = labels_.find(symbol);
    return found == labels_.end() ? TvLabel() : found->second;
}

DiVariableState DuTavroVarInfo::StaticVariableStates(int module, const PaSymbol* symbol,
                                                     const DcLocation& location) const {
    // Without this test the cast below would turn -1 into module 4294967295.
    if (module < 0) return DiVariableState();
    const auto context = staticStates_.find(static_cast<std::uint32_t>(module));
    if (context == staticStates_.end()) return DiVariableState();
    const auto states = context->second.find(symbol);
    if (states == context->second.end()) return DiVariableState();
    // The states are looked up by label, so the address becomes an absolute label in code memory,
    // cut to 32 bits.
    return states->second.StateAt(TvLabel(TvLabel::kAbs, kCodeMemoryType, static_cast<std::uint32_t>(location.address)));
}

TvLabel DuTavroVarInfo::SymbolLabelInScope(const PaSymbol* symbol, const std::string&) const {
    return SymbolLabel(symbol);
}

const DuDebugInfo::Segment* DuTavroVarInfo::FirstSegment() const {
    return handles_.empty() ? nullptr : &handles_.front();
}

// Fills the outputs from the segment of the handle passed in and returns the handle after it. The
// last segment therefore comes with a null result and filled outputs, so a caller must use the
// outputs before it tests the result. With segments 0 and 1, the call for 1 describes 1 and
// returns null. A handle points into handles_, so it holds only until AddSegment next grows that
// vector.
const DuDebugInfo::Segment* DuTavroVarInfo::NextSegment(const DuDebugInfo::Segment* handle, std::string& name,
                                                        DcLocation& start, DcLocation& end,
                                                        std::uint32_t& word) const {
    if (!handle) return nullptr;
    const std::size_t index = static_cast<const SegmentHandle*>(handle)->index;
    if (index >= segments_.size()) return nullptr;
    const SegmentRecord& segment = segments_[index];
    name = segment.name;
    if ((DuProcessor().MemoryKindToLocation(segment.start.Index(), segment.start.Value(), &start) & 0xFFFF) ==
        0xFFFF) {
        // The name has been set by now, but the range and the word are cleared so that nothing
        // stale is left in them.
        start = DcLocation();
        end = DcLocation();
        word = 0;
        return nullptr;
    }
    end = start.Advance(segment.size);
    word = segment.start.Index();
    return index + 1 < handles_.size() ? &handles_[index + 1] : nullptr;
}

const DuDebugInfo::Segment* DuTavroVarInfo::NextSegment(const DuDebugInfo::Segment* handle, char* name,
                                                        std::size_t size, DcLocation& start, DcLocation& end,
                                                        std::uint32_t& word) const {
    std::string text;
    const DuDebugInfo::Segment* next = NextSegment(handle, text, start, end, word);
    DuCopyName(text, name, size);
    return next;
}

void DuTavroVarInfo::Finish(TvNamesAndTypes::TypeIterator types, const TvSymbolSet& symbols) {
    for (const ScopeRecord& record : scopes_) {
        DcLocation start;
        // Any nonzero status drops the scope, a stricter test than in NextSegment, which gives up
        // only on 0xFFFF.
        if ((DuProcessor().MemoryKindToLocation(record.start.Index(), record.start.Value(), &start) & 0xFFFF) != 0)
            continue;
        AddRange(start, std::make_shared<TavroScope>(record));
    }
    for (const PaSymbol* symbol : symbols.Symbols())
        if (symbol->IsDefinition()) AddObjectSymbol(symbol);
    for (; !types.AtEnd(); ++types) AddTypeSymbols(*types);
    AddRegisters();
    FinishRanges();
}
