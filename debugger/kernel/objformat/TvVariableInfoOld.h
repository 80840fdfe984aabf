#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/objformat/TvAsmSymbol.h"
#include "ToolUtil/tavroformat/TvRecordInput.h"
#include "debugger/kernel/objformat/TvLabel.h"

namespace dbginfo { class PaSymbol; }
class DiSourceLineSequence;

// Turns the older symbol records of the object modules of one file into the symbols of the
// debug-information model: functions, global and static variables, automatic and register
// variables with their locations and live ranges, type names, assembler labels, lexical blocks,
// segments and the assembler-mode map.
//
// The file reader hands each relevant record to this class, record by record in file order.
// Symbol records at file scope take effect at once; everything inside functions and blocks is
// recorded and replayed in order by FinishFile, when every function of every module exists.
// What is created, from which fields and with which location is decided here; the model creates
// and stores the symbols through its Builder.
//
// Malformed input (a length or count beyond the file, a record cut short, blocks that do not
// nest) throws TvFormatError. Impossible states are reported as internal errors with their
// texts, and the module is then abandoned with a TvFormatError carrying the same text.
class TvVariableInfoOld {
public:
    // Labels in address order: kind, then address space, then offset.
    struct LabelLess {
        bool operator()(const TvLabel& a, const TvLabel& b) const {
            if (a.Kind() != b.Kind()) return a.Kind() < b.Kind();
            if (a.Index() != b.Index()) return a.Index() < b.Index();
            return a.Value() < b.Value();
        }
    };
    // The assembler mode in force from each label on.
    using AsmModeMap = std::map<TvLabel, int, LabelLess>;

    // The label of a label word (bits 0-3 the kind, bits 4-31 the address space) and offset.
    static TvLabel Label(std::uint32_t word, std::uint32_t offset) {
        return TvLabel(static_cast<std::int32_t>(word & 0xF), word >> 4, offset);
    }
    // The address label of a word: bits 2 and 3 cleared and kind 3, the space kept.
    static TvLabel AddressLabel(std::uint32_t word, std::uint32_t offset) { return TvLabel(TvLabel::kAbs, word >> 4, offset); }
    static TvLabel Address(std::uint32_t space, std::uint32_t offset) { return TvLabel(TvLabel::kAbs, space, offset); }

    // Where a variable lives, from one location item of its record.
    struct Location {
        enum Kind {
            kAbsolute,       // memory of `size` bytes at `address` in address space `space`
            kFrameRelative,  // memory of `size` bytes at frame `frame` of names block `selector` + `offset`
            kFrameZone,      // memory of `size` bytes at `address`, in the zone of that frame
            kRegister,       // the resource tuple or register `registerNumber` of names block 0
            kConstant,       // the value `constant`, signed or not
            kNone,           // a variable without a place
        };
        Kind kind = kNone;
        std::uint32_t space = 0;
        std::uint64_t address = 0;
        std::uint32_t selector = 0;
        std::uint32_t frame = 0;
        std::int64_t offset = 0;
        std::uint32_t registerNumber = 0;
        std::int64_t constant = 0;
        bool isSigned = false;
        std::uint64_t size = 0;
        // The code offset, relative to the symbol's first item, from which this location holds.
        std::uint32_t start = 0;
    };

    // What the sub-definition records after a symbol record add to it.
    struct Extras {
        bool hasRange = false;
        DiSourceRange range;
        bool hasAttributes = false;
        std::uint32_t attributeWord = 0;
        std::vector<bool> attributeList;
        std::uint32_t secondAttributeWord = 0;
        std::map<std::uint64_t, std::uint64_t> frameSizes;
    };

    struct FunctionDefinition {
        std::uint32_t nameIndex;
        std::uint32_t typeIndex;
        std::int32_t module;
        bool isPublic;
        int access;
        bool secondWordBit10, secondWordBit11;
        bool attributeBit1, attributeBit0;
        int kind;
        bool kindIs8;
        int variant;
        std::vector<bool> attributeList;
        TvLabel address;
        DiSourceRange declaration;
    };

    struct VariableDefinition {
        std::uint32_t nameIndex;
        std::uint32_t typeIndex;
        std::int32_t module;
        bool isPublic;
        bool attributeBit0, attributeBit6;
        int access;
        TvLabel address;                   // static variables
        std::vector<Location> locations;   // the first item's, then each live range's
        TvLabel position;                  // the code position of the first item: the starts count from it
        std::uint32_t extent = 0;          // automatic variables: last item's start - first's
        std::uint32_t offsetInBlock = 0;   // automatic variables: start relative to the block
        DiSourceRange declaration;
        // Where the symbol's scope starts: its declaration, unless that is unset or the block's
        // own start; the scope ends with the enclosing block.
        DiSourcePosition scopeStart;
    };

    // The model's side: queries about the module's names and types, and the creation of
    // symbols, functions and blocks. Function and block handles are the model's own.
    class Builder {
    public:
        struct TypeFacts {
            bool exists = false;
            bool isFunction = false;
            bool isSigned = false;
            std::uint64_t size = 0;
        };
        virtual ~Builder() = default;
        virtual TypeFacts Type(std::uint32_t typeIndex) = 0;
        virtual std::string NameText(std::uint32_t nameIndex) = 0;
        // Whether the name item denotes a lexical block (else it names a function).
        virtual bool NameIsBlock(std::uint32_t nameIndex) = 0;

        // The module becomes current: its variable context is taken (made on first use).
        virtual void ModuleStarted(std::int32_t module) = 0;
        virtual const dbginfo::PaSymbol* CreateFunction(const FunctionDefinition& function,
                                               const std::map<std::uint64_t, std::uint64_t>& frameSizes) = 0;
        virtual const dbginfo::PaSymbol* CreateGlobalVariable(const VariableDefinition& variable) = 0;
        virtual const dbginfo::PaSymbol* CreateStaticLocal(void* function, const VariableDefinition& variable) = 0;
        virtual const dbginfo::PaSymbol* CreateAutoVariable(void* function, void* block, const VariableDefinition& variable) = 0;
        virtual const dbginfo::PaSymbol* CreateUnlocatedVariable(void* function, const VariableDefinition& variable) = 0;
        // `function` is null at file scope.
        virtual void CreateTypeName(void* function, std::uint32_t nameIndex, std::uint32_t typeIndex) = 0;
        virtual const dbginfo::PaSymbol* CreateAsmSymbol(std::uint32_t nameIndex, std::int32_t module, bool isPublic,
                                                const TvLabel& address) = 0;
        // A function body begins: the function symbol of that name is looked up and opened.
        virtual void* OpenFunction(std::uint32_t nameIndex, const TvLabel& start, const DiSourceRange& range) = 0;
        // A lexical block inside an open function body, starting at `start`.
        virtual void* CreateBlock(void* function, void* parent, std::uint32_t nameIndex, const TvLabel& start,
                                  const DiSourceRange& range) = 0;
        virtual void BlockEnded(void* function, void* block, std::uint32_t size) = 0;
        virtual void FunctionEnded(void* function, std::uint32_t size) = 0;
        virtual void DefineSegment(const std::string& name, const TvLabel& start, std::uint32_t size) = 0;
        // After the replay: the model completes its module data and takes the mode map.
        virtual void FileComplete(const AsmModeMap& asmModes) = 0;
    };

    // `lebNumbers`: the modules write counts and indices as LEB128 numbers (else two bytes).
    TvVariableInfoOld(bool lebNumbers, Builder& builder);
    ~TvVariableInfoOld();

    // Record operations, in file order. The record's tag has been read; each reads its fields.
    void BeginModule(std::int32_t module, bool bigEndian);
    void SegmentInfo(TvRecordInput& in);
    void StoreGroup(TvRecordInput& in);
    // The macro definitions (name, text) of a stored group; symbol records in it are defined.
    std::vector<std::pair<std::string, std::string>> ExpandGroup(std::uint16_t id);
    void DefineSymbolRecord(TvRecordInput& in, std::uint32_t labelWord, std::uint32_t offset);
    void BeginBlock(TvRecordInput& in, std::uint32_t labelWord, std::uint32_t offset);
    void EndBlock(std::uint32_t labelWord, std::uint32_t offset);
    void SetLineSequence(const DiSourceLineSequence* sequence);
    void AsmModeChange(TvRecordInput& in, std::uint32_t labelWord, std::uint32_t offset);
    void FinishFile();

    // Results for the model.
    const dbginfo::PaSymbol* SymbolAt(const TvLabel& label) const;
    TvLabel AddressOf(const dbginfo::PaSymbol* symbol) const;
    int AsmModeAt(const TvLabel& label) const;
    const AsmModeMap& AsmModes() const { return asmModes_; }
    std::size_t SegmentRangeCount() const { return segmentRanges_.size(); }
    std::pair<TvLabel, std::uint32_t> SegmentRange(std::size_t i) const { return segmentRanges_[i]; }
    const std::vector<std::unique_ptr<TvAsmSymbolConcrete>>& AsmSymbols() const { return asmSymbols_; }
    int Depth() const { return depth_; }
    bool IsComplete() const { return complete_; }

    // Decoders of attribute words and storage classes.
    static int FunctionKind(std::uint32_t attributeWord);
    static int FunctionVariant(std::uint32_t attributeWord);
    static int FunctionAccess(std::uint32_t attributeWord);
    static int VariableAccess(std::uint32_t attributeWord);
    static std::uint32_t SubtractLabels(const TvLabel& a, const TvLabel& b);
    static std::uint8_t ClassFlags(std::uint8_t storageClass);
    static bool IsPublicClass(std::uint8_t storageClass) { return ClassFlags(storageClass) & 1; }
    static bool IsFunctionClass(std::uint8_t storageClass) { return ClassFlags(storageClass) & 2; }

    struct Item {
        std::uint32_t labelWord;
        std::uint32_t start;
        std::uint8_t storageClass;
        std::uint8_t place;
        std::uint8_t selector;
        std::uint32_t value;
    };
    static TvLabel GetAddress(const Item& item);
    // The location of an item of a symbol whose type has `size` bytes and `isSigned`.
    static Location LocationOf(const Item& item, std::uint64_t size, bool isSigned);

private:
    struct RecorderEntry;
    struct BlockScope;
    struct FunctionScope;

    Extras ReadExtras(TvRecordInput& in, bool rangeOnly);
    void ReadFrameSizes(TvRecordInput& in, Extras& extras);
    void DefineSymbol(const std::vector<std::uint8_t>& bytes, std::uint32_t labelWord, std::uint32_t offset,
                      const Extras& extras);
    void ReplayBlockBegin(std::uint32_t id, const TvLabel& start, const Extras& extras);
    void ReplayEndBlock(const TvLabel& end);
    void Replay(const RecorderEntry& entry);
    DiSourceRange RangeOf(std::uint64_t entry, std::uint64_t column, std::uint64_t count, std::uint64_t endColumn) const;

    bool lebNumbers_;
    Builder& builder_;
    bool replaying_ = false;
    bool bigEndian_ = true;
    std::int32_t module_ = -1;
    const DiSourceLineSequence* sequence_ = nullptr;
    int depth_ = 0;
    bool complete_ = false;

    std::vector<RecorderEntry> recorder_;
    std::vector<std::uint8_t> recordedBytes_;
    std::vector<const DiSourceLineSequence*> recordedSequences_;
    std::vector<Extras> recordedExtras_;

    std::vector<FunctionScope> functions_;
    std::map<std::uint16_t, std::vector<std::uint8_t>> groups_;
    std::vector<std::pair<TvLabel, std::uint32_t>> segmentRanges_;
    AsmModeMap asmModes_;
    std::map<const dbginfo::PaSymbol*, TvLabel> addresses_;
    std::map<TvLabel, const dbginfo::PaSymbol*, LabelLess> symbolsAt_;
    std::vector<std::unique_ptr<TvAsmSymbolConcrete>> asmSymbols_;
};
