#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/model/DiLocationStores.h"
#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuVarInfo.h"
#include "debugger/kernel/model/TvAsmModeKeeper.h"
#include "debugger/kernel/objformat/TvLabel.h"
#include "debugger/kernel/tavro/TvNamesAndTypes.h"

class DuScopeMembers;
class TvSymbolSet;

// The variable information of a Tavro executable. Besides the base tables it keeps what the
// loader's variable recorder learns while the file is read: the label of every function, static
// variable and assembler label, the states of static variables along the code, the frame sizes
// of functions, the code ranges of function bodies and blocks, the program's named segments and
// the assembler-mode map.
class DuTavroVarInfo : public DuVarInfo {
public:
    struct SegmentRecord {
        std::string name;
        TvLabel start;
        std::uint32_t size = 0;
    };
    using FrameSizeMap = std::map<std::uint64_t, std::uint64_t>;
    // The states of the automatic variables of a function body along its code, from its start.
    using StateTables = std::map<const dbginfo::PaSymbol*, DiPieceTable>;
    struct ScopeRecord {
        TvLabel start;
        std::uint32_t size = 0;
        const DuScopeMembers* scope = nullptr;
        std::shared_ptr<const StateTables> states;
    };

    explicit DuTavroVarInfo(DuDebugInfo& model) : DuVarInfo(model) {}

    // The symbol's label; kind 0, index 0, value 0 when the file gave it none.
    TvLabel SymbolLabel(const dbginfo::PaSymbol* symbol) const override;
    // Where a static variable of the module lives at a code location by the states its module
    // recorded for it (its home from the record's position on, then each live range); the empty
    // state when it has none there.
    DiVariableState StaticVariableStates(int module, const dbginfo::PaSymbol* symbol, const DcLocation& location) const override;
    // The label of the symbol as seen from the scope named `scope` (a function or block name); a
    // symbol of the program's own scopes has one label wherever it is seen from.
    TvLabel SymbolLabelInScope(const dbginfo::PaSymbol* symbol, const std::string& scope) const;
    std::int32_t AsmModeAt(const TvLabel& label) const { return modes_.ModeAt(label); }

    // Segment iteration: NextSegment answers null after handing out the last segment or when a
    // segment's start cannot be located. A handle is a position in this model and owns nothing,
    // so a caller may stop a walk at any segment.
    const DuDebugInfo::Segment* FirstSegment() const;
    const DuDebugInfo::Segment* NextSegment(const DuDebugInfo::Segment* handle, std::string& name, DcLocation& start,
                                            DcLocation& end, std::uint32_t& word) const;
    // The same for a caller's name buffer of `size` bytes: the name is cut to fit.
    const DuDebugInfo::Segment* NextSegment(const DuDebugInfo::Segment* handle, char* name, std::size_t size,
                                            DcLocation& start, DcLocation& end, std::uint32_t& word) const;

    // Filled by the recorder while the file is read.
    void SetLabel(const dbginfo::PaSymbol* symbol, const TvLabel& label) { labels_[symbol] = label; }
    // The states of a static variable along the code, each from its code label on.
    void SetStaticStates(std::uint32_t module, const dbginfo::PaSymbol* symbol, DiLocationTable states) {
        staticStates_[module].insert_or_assign(symbol, std::move(states));
    }
    void AddSegment(SegmentRecord segment) {
        segments_.push_back(std::move(segment));
        handles_.emplace_back(segments_.size() - 1);
    }
    // The frame sizes a function's record lists, by key; a function listed again keeps the last.
    void SetFrameSizes(const dbginfo::PaSymbol* function, FrameSizeMap sizes) { frameSizes_.insert_or_assign(function, std::move(sizes)); }
    void AddScope(const ScopeRecord& scope) { scopes_.push_back(scope); }
    void SetAsmModes(TvAsmModeKeeper modes) { modes_ = std::move(modes); }

    const std::vector<SegmentRecord>& Segments() const { return segments_; }
    // Null when the function's record listed no frame sizes.
    const FrameSizeMap* FrameSizes(const dbginfo::PaSymbol* function) const {
        const auto found = frameSizes_.find(function);
        return found == frameSizes_.end() ? nullptr : &found->second;
    }
    const std::vector<ScopeRecord>& Scopes() const { return scopes_; }

    // After the load: the symbols that the file defines and the named types become the model's
    // symbols, then the processor's registers.
    void Finish(TvNamesAndTypes::TypeIterator types, const TvSymbolSet& symbols);

private:
    std::map<const dbginfo::PaSymbol*, TvLabel> labels_;
    std::map<std::uint32_t, std::map<const dbginfo::PaSymbol*, DiLocationTable>> staticStates_;  // by module
    std::vector<SegmentRecord> segments_;
    // The handle of each segment, by index.
    struct SegmentHandle : DuDebugInfo::Segment {
        explicit SegmentHandle(std::size_t i) : index(i) {}
        std::size_t index;
    };
    std::vector<SegmentHandle> handles_;
    std::map<const dbginfo::PaSymbol*, FrameSizeMap> frameSizes_;
    std::vector<ScopeRecord> scopes_;
    TvAsmModeKeeper modes_;
};
