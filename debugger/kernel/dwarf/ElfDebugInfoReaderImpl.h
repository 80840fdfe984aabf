#pragma once
// The inside of ElfDebugInfoReader, shared by the entry reader and its builders.
#include <array>
#include <deque>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "debugger/kernel/dwarf/DwarfCursor.h"
#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"

// The attributes of a debugging entry that the builders use; all others are read and dropped.
enum class DwarfSlot : std::uint8_t {
    Location,
    Name,
    Ordering,
    ByteSize,
    BitOffset,
    BitSize,
    StmtList,
    LowPc,
    HighPc,
    Language,
    Visibility,
    StringLength,
    CompDir,
    ConstValue,
    ContainingType,
    Inline,
    IsOptional,
    LowerBound,
    Producer,
    Prototyped,
    ReturnAddr,
    StartScope,
    BitStride,
    UpperBound,
    AbstractOrigin,
    Accessibility,
    AddressClass,
    Artificial,
    CallingConvention,
    Count,
    DataMemberLocation,
    DeclColumn,
    DeclFile,
    DeclLine,
    Declaration,
    Encoding,
    External,
    FrameBase,
    Friend,
    MacroInfo,
    CompletedDeclaration,
    Type,
    UseLocation,
    VariableParameter,
    Virtuality,
    VtableElemLocation,
    ByteStride,
    EntryPc,
    UseUTF8,
    CallColumn,
    CallFile,
    CallLine,
    Description,
    Explicit,
    NorvikStmtList,
    NorvikSourceLineSequence,
    Count_
};

// The decoded content of one debugging entry. Only slots marked present hold a value.
class EntryAttributes {
public:
    struct LocationRange {
        std::uint64_t begin;
        std::uint64_t end;
        std::string_view block;
    };
    struct Slot {
        std::uint64_t value;          // constant (sign-extended by its form), flag, address, offset
        std::uint64_t raw;            // constant as stored, zero-extended
        bool isSigned;                // constant
        bool isList;                  // location: value indexes the lists
        bool isConstant;              // member location
        std::string_view bytes;       // text or block
        dbginfo::PaTypeDwarf::TypeCell* type;  // type reference
        dbginfo::PaSymbolDwarf::Cell* entry;   // entry reference
    };

    void Clear() {
        present_ = 0;
        lists_.clear();
    }
    bool Has(DwarfSlot slot) const { return present_ >> static_cast<unsigned>(slot) & 1u; }
    Slot& Set(DwarfSlot slot) {
        present_ |= std::uint64_t{1} << static_cast<unsigned>(slot);
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        s = Slot{};
        return s;
    }
    void Drop(DwarfSlot slot) { present_ &= ~(std::uint64_t{1} << static_cast<unsigned>(slot)); }
    const Slot& Get(DwarfSlot slot) const { return slots_[static_cast<std::size_t>(slot)]; }

    // Accessors that answer false when the slot is absent or its value does not fit.
    bool Constant32(DwarfSlot slot, std::uint32_t& value) const;
    bool Constant8(DwarfSlot slot, std::uint8_t& value) const;
    bool Flag(DwarfSlot slot) const { return Has(slot) && Get(slot).value != 0; }
    std::string Text(DwarfSlot slot) const { return Has(slot) ? std::string(Get(slot).bytes) : std::string(); }
    dbginfo::PaTypeDwarf::TypeRef TypeRef(DwarfSlot slot) const {
        return Has(slot) ? dbginfo::PaTypeDwarf::TypeRef(Get(slot).type) : dbginfo::PaTypeDwarf::TypeRef();
    }
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string_view>& NewList(Slot& slot) {
        slot.isList = true;
        slot.value = lists_.size();
        lists_.emplace_back();
        return lists_.back();
    }
    const std::map<std::pair<std::uint64_t, std::uint64_t>, std::string_view>& List(DwarfSlot slot) const {
        return lists_[Get(slot).value];
    }

private:
    std::uint64_t present_ = 0;
    std::array<Slot, static_cast<std::size_t>(DwarfSlot::Count_)> slots_;
    std::vector<std::map<std::pair<std::uint64_t, std::uint64_t>, std::string_view>> lists_;
};

struct AbbrevDecl {
    std::uint32_t tag = 0;
    bool hasChildren = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> specs;  // (attribute, form)
};

// Abbreviation declarations by code: a vector for the usual small codes, a map beyond.
class AbbrevTable {
public:
    void Declare(std::uint32_t code, AbbrevDecl decl);
    const AbbrevDecl* Find(std::uint32_t code) const;

private:
    static constexpr std::uint32_t kDirectLimit = 1u << 16;
    std::vector<AbbrevDecl> direct_;
    std::unordered_map<std::uint32_t, AbbrevDecl> sparse_;
};

class DwarfReadContext;

// A visitor of debugging entries. Visit answers true when it has read the entry's children
// itself.
class EntryVisitor {
public:
    virtual ~EntryVisitor() = default;
    virtual bool Visit(DwarfReadContext& context, std::uint32_t unitOffset, std::uint32_t entryOffset,
                       std::uint32_t tag, bool hasChildren, const EntryAttributes& attributes) = 0;
};

// The state of one read: the cursor over the file, the sections, the abbreviation tables
// parsed so far and the nesting depth of the entries being read.
class DwarfReadContext : public DwarfCursor {
public:
    DwarfReadContext(const std::uint8_t* data, std::size_t size, std::string name,
                     const ElfDebugInfoReader::Sections& s, DwarfTypeTable& types, dbginfo::PaSymbolDwarf& symbols);

    const ElfDebugInfoReader::Sections& sections;
    DwarfTypeTable& types;
    dbginfo::PaSymbolDwarf& symbols;

    // Reads a unit header and its unit entry; answers the position of the unit entry.
    std::uint64_t ReadUnit(EntryVisitor* visitor);
    // Reads one entry (and, without a visitor that reads them, its children); true at the end
    // of a sibling list.
    bool ReadEntry(std::uint32_t unitOffset, EntryVisitor* visitor);
    void ReadSiblings(std::uint32_t unitOffset, EntryVisitor* visitor);

private:
    void SelectAbbrevTable(std::uint64_t offset);
    std::uint32_t ReadForm(std::uint32_t form, std::uint64_t& value, std::string_view* block);
    void ReadAttribute(std::uint32_t unitOffset, std::uint32_t attribute, std::uint32_t form,
                       EntryAttributes& attributes);
    void ReadLocationList(std::uint64_t offset, EntryAttributes::Slot& slot, EntryAttributes& attributes);
    EntryAttributes& AttributesAtDepth();

    std::map<std::uint64_t, AbbrevTable> abbrevCache_;
    const AbbrevTable* current_ = nullptr;
    std::uint64_t unitEnd_ = 0;
    unsigned depth_ = 0;
    std::vector<std::unique_ptr<EntryAttributes>> attributePool_;
};

// One unit during a read.
struct UnitRecord {
    static constexpr std::uint64_t kAbsent = ~std::uint64_t{0};
    std::uint64_t stmtList = kAbsent;
    std::uint64_t norvikStmtList = kAbsent;
    std::uint64_t macroInfo = kAbsent;
    std::uint64_t norvikSourceLineSequence = kAbsent;
    bool noLanguage = false;
    // The unit is C, where a function without a prototyped flag was declared without a prototype.
    bool cLanguage = false;
    ElfLineInfoReader::SourceInfo source;
    std::vector<ElfLineInfoReader::FuncInfoItem> functionItems;
};

// A variable's location as its entry gives it, relative to the code range of the enclosing
// function or block (absolute at unit level).
struct VariableLocationRecord {
    DiVariableRef context;
    const dbginfo::PaSymbol* symbol;
    DiPieceTable pieces;
    std::uint64_t rangeStart;
};

class ElfDebugInfoReader::Impl {
public:
    Impl(const OgCfiNamesPtr& names, const dbginfo::PaTypeTranslation* translation, DwarfMemoryAttributes memory);

    void Read(const std::uint8_t* file, std::size_t size, const std::string& name, bool littleEndian,
              const Sections& sections, StatementInfoVisitor* statements, std::uint32_t alignment);

    // The index of a unit name, entered on first sight (0-based).
    int EnterModuleName(const std::string& name);
    // The variable context of a module, made (with those of the modules before it) on first use.
    const GeRcPtr<DiVariableContext>& ModuleContext(int module);

    OgCfiNamesPtr names;
    DwarfTypeTable types;
    dbginfo::PaSymbolDwarf symbols;
    std::unordered_map<const dbginfo::PaSymbol*, TvLabel> staticAddresses;
    std::unordered_map<const dbginfo::PaSymbol*, DiLocationTableHandle> globalLocations;
    // A deque: its entries never move (a handle copies its record deeply).
    std::deque<std::pair<TvLabel, DiFunctionRecordHandle>> functions;
    std::map<std::string, int> moduleIndex;
    std::vector<std::string> moduleNames;
    std::vector<GeRcPtr<DiVariableContext>> moduleContexts;
    std::map<std::uint64_t, ElfLineInfoReader::SourceInfo> sourceInfos;
    // The source information of each unit by the .debug_info offset of its unit entry (during a read).
    std::map<std::uint64_t, ElfLineInfoReader::SourceInfo> unitSources;
};

// The second pass over a unit: builds types, symbols, scopes, static addresses, variable
// locations and the unit's function items.
void BuildUnit(DwarfReadContext& context, ElfDebugInfoReader::Impl& reader, UnitRecord& record,
               std::vector<VariableLocationRecord>& variables);
