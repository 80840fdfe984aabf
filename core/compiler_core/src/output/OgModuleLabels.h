#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/compiler_core/src/output/OgAsmLabel.h"

namespace quillc {
class PaSymbol;
}
class OgAssemblerInterface;
class OgLabelFinder;
class OgModuleFunctions;
class OgOutputFilter;
class OgSegmentPart;
class OgSymbolFacts;

// The labels of one module: it makes and owns every label (of program symbols, by name, public,
// local, external, of inline assembler, of the segment operators), records where each local
// label is defined, notes references, numbers the external labels in the order of their first
// reference, and at module end hands every output its external declarations and symbol
// definitions.
class OgModuleLabels {
public:
    // Flags of a local label's record.
    static constexpr std::uint8_t kDefined = 1;
    static constexpr std::uint8_t kPublic = 2;
    static constexpr std::uint8_t kReferenced = 4;
    static constexpr std::uint8_t kInlineAsm = 8;
    // Flags of an external label's record.
    static constexpr std::uint8_t kExternalReferenced = 1;
    static constexpr std::uint8_t kExternalFunction = 2;

    struct Def {
        std::uint8_t flags = 0;
        OgSegmentPart* part = nullptr;  // null: an absolute value, or not yet defined
        std::int32_t offset = 0;
        std::string namePart;
        const quillc::PaSymbol* symbol = nullptr;

        // Defines the label, in `part` at `offset` or (no part) with the absolute value. A label
        // defined twice is an internal error.
        static void Define(OgModuleLabels& labels, OgAsmLabel* label, OgSegmentPart* part, std::int32_t offset);
    };

    struct External {
        std::int32_t number = -1;
        std::string namePart;
        const quillc::PaSymbol* symbol = nullptr;
        std::uint8_t flags = 0;
    };

    // `uniqueLabels`: the object format names decorated symbols uniquely.
    OgModuleLabels(OgAssemblerInterface* assembler, bool uniqueLabels, const OgSymbolFacts& facts);
    ~OgModuleLabels();
    OgModuleLabels(const OgModuleLabels&) = delete;
    OgModuleLabels& operator=(const OgModuleLabels&) = delete;

    OgAsmLabel* SymbolLabel(const quillc::PaSymbol& symbol);
    OgAsmLabel* NamedSymbolLabel(const std::string& name, const quillc::PaSymbol& symbol);
    OgAsmLabel* NamedLabel(const std::string& name, const quillc::PaSymbol& symbol);
    OgAsmLabel* PublicLabel(const std::string& name);
    OgAsmLabel* LocalLabel(const std::string& name);
    OgAsmLabel* ExternalLabel(const std::string& name);
    OgAsmLabel* ExternalFunctionLabel(const std::string& name);
    OgAsmLabelConcrete* InlineAsmLabel(const std::string& name, bool forceSuffix);
    // A new local label of a name made unique in the module (no C name can take it), for the
    // code labels of generated code.
    OgAsmLabel* UniqueLocalLabel(const std::string& name);

    // The local or external label of the name, marked referenced (an external one numbered);
    // null when the module has none.
    OgAsmLabel* MarkReferenced(const std::string& name);

    OgAsmLabel* FindSymbolLabel(const quillc::PaSymbol& symbol) const;
    // Whether the module has a label, local or external, of that name.
    bool HasLabelNamed(const std::string& name) const {
        return locals_.find(name) != locals_.end() || externals_.find(name) != externals_.end();
    }
    const quillc::PaSymbol* SymbolOf(const OgAsmLabel& label) const;
    Def GetDef(const OgAsmLabel& label) const;
    std::int32_t ExternalNumber(const OgAsmLabel& label) const;

    // Module end, once: number the externals whose assembler names were used, declare the
    // referenced external functions, declare the segments the segment operators name.
    void NumberUsedExternals();
    void DeclareReferencedFunctions(OgModuleFunctions& functions);
    void DeclareSegments(OgLabelFinder& finder);
    // Module end, once per output.
    void DeclareExterns(OgOutputFilter& filter);
    void DefineSymbols(OgOutputFilter& filter);

private:
    // Orders labels by name, byte-wise.
    struct NameLess {
        using is_transparent = void;
        bool operator()(const OgAsmLabel* a, const OgAsmLabel* b) const { return a->Name() < b->Name(); }
        bool operator()(const OgAsmLabel* a, const std::string& b) const { return a->Name() < b; }
        bool operator()(const std::string& a, const OgAsmLabel* b) const { return a < b->Name(); }
    };
    using SymbolKey = std::pair<const quillc::PaSymbol*, std::string>;
    // Labels with their records in the order of their names, the order the outputs take them
    // in, and found by name through a hashed index (a module has tens of thousands of labels,
    // and the assembler asks for them by name line after line). The index's keys are the
    // labels' own names: a label is never renamed and lives as long as the table.
    template <typename Record>
    class Table {
    public:
        using Map = std::map<OgAsmLabel*, Record, NameLess>;
        typename Map::iterator find(std::string_view name) {
            const auto found = index_.find(name);
            return found == index_.end() ? map_.end() : found->second;
        }
        typename Map::const_iterator find(std::string_view name) const {
            const auto found = index_.find(name);
            return found == index_.end() ? map_.end() : typename Map::const_iterator(found->second);
        }
        std::pair<typename Map::iterator, bool> emplace(OgAsmLabel* label, const Record& record) {
            auto added = map_.emplace(label, record);
            if (added.second) index_.emplace(std::string_view(added.first->first->Name()), added.first);
            return added;
        }
        typename Map::iterator begin() { return map_.begin(); }
        typename Map::iterator end() { return map_.end(); }
        typename Map::const_iterator begin() const { return map_.begin(); }
        typename Map::const_iterator end() const { return map_.end(); }

    private:
        Map map_;
        std::unordered_map<std::string_view, typename Map::iterator> index_;
    };

    OgAsmLabel* SymbolLabelHelper(const SymbolKey& key, bool global, bool defined);
    std::string UniqueName(const std::string& name, bool forceSuffix);
    OgAsmLabelConcrete* DefineLocal(const std::string& name, const Def& record);
    OgAsmLabel* ExternalByName(const std::string& name, const SymbolKey& key, bool function);
    OgAsmLabel* LocalByName(const std::string& name, std::uint8_t flags);
    void AssignNumber(External& record);
    bool MustBeUnique(const quillc::PaSymbol& symbol, bool global) const;

    Table<Def> locals_;
    Table<External> externals_;
    std::map<SymbolKey, OgAsmLabel*> symbolLabels_;
    std::map<std::string, std::uint64_t> uniqueCounters_;
    std::int32_t nextExternal_ = 0;
    bool uniqueLabels_;
    std::set<std::string> segmentNames_;
    OgAssemblerInterface* assembler_;
    const OgSymbolFacts& facts_;
};
