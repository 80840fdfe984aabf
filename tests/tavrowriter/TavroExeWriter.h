#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/tavrowriter/TavroRecords.h"
#include "tests/tavrowriter/TavroSourceLines.h"
#include "tests/tavrowriter/TavroStatementProgram.h"

class OgCallFrameInfo;
class OgTavroCfiWriter;

namespace tavrotest {

// Builds whole linked Tavro executables byte by byte for the tests of the debugger's loader,
// which has no linker to make its fixtures.
//
// A file is a header part followed by modules:
//   header part: 0xA5 h0..h5, 0xBD version h7 h8 size table, then the names-and-types records
//                (scoped names, types, sizes, memories, attribute names), name-map entries,
//                segment info, macro groups, register lists, ...; then 0x3F and the check value;
//   each module: begin tag (0 library, 1 program), b1..b5, year, counted name, its records in
//                the order they were added, then 0x3F (or 0x3D with the entry address) and the
//                check value;
//   the file ends with 0xFF.
// Every check value is the module check value (TvChecksum) over the part's bytes, from its first
// byte through its end record. All numbers are big-endian; index numbers ("NUM": type indices,
// some counts) are two bytes in version 9 and unsigned LEB128 from version 10 on.
//
// Name indices are file-wide: the n-th scoped-name record (`AddName`, `AddOverloadName`,
// `AddBlockName`, `AddScopedName`) gets index n.
// Type indices are file-wide too: the k-th type record gets index 100 + k; indices below 100
// are the basic types (`BasicType`).
//
// Records are written in the order the calls are made, so a test controls the record order
// exactly. Nothing is checked for meaning: a fixture may be as inconsistent as its test needs.
//
// A function with a local variable, as a linker would lay it out:
//   TavroExeWriter w;                                              // version 9
//   const std::uint32_t mainName = w.AddName("main");
//   const std::uint32_t mainType = w.AddFunctionType(BasicType::kInt, {});
//   const std::uint32_t iName = w.AddName("i");
//   TavroExeWriter::Module& m = w.AddModule("main");
//   m.AddFunction(mainName, mainType, MemoryType::kCode, 0x100);  // the symbol, at file scope
//   m.SetLocation(MemoryType::kCode, 0x100);
//   m.BeginBlock(mainName);                                        // the body starts here
//   m.AddFrameVariable(iName, BasicType::kInt, -2);
//   m.AddCode({0x4F, 0xAF});                                       // the body's bytes
//   m.EndBlock();                                                  // and ends here
//   const Bytes file = w.Build();
class TavroExeWriter {
public:
    class Module;

    // Which part a check value ends: the header part, or module `index` (0 for the first).
    struct Part {
        bool header = true;
        std::size_t index = 0;
        static Part Header() { return Part{true, 0}; }
        static Part OfModule(std::size_t index) { return Part{false, index}; }
    };
    // Where a part lies in the bytes of `Build`: from its first byte to just past its check
    // value, and the offset of the two check-value bytes.
    struct PartExtent {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t checkValue = 0;
    };

    // `version` is the format version written and the one that fixes the width of index
    // numbers (9: two bytes; 10 and above: LEB128).
    explicit TavroExeWriter(std::uint8_t version = 9);
    ~TavroExeWriter();
    TavroExeWriter(const TavroExeWriter&) = delete;
    TavroExeWriter& operator=(const TavroExeWriter&) = delete;

    std::uint8_t Version() const { return version_; }
    bool UsesLeb() const { return version_ >= 10; }

    // ---- file header record -------------------------------------------------------------
    // The six bytes after 0xA5 (default all 0).
    void SetFileHeaderBytes(const std::array<std::uint8_t, 6>& h) { fileHeader_ = h; }
    // The two bytes after the version byte (default 0, 0).
    void SetVersionTrailer(std::uint8_t h7, std::uint8_t h8) { h7_ = h7; h8_ = h8; }
    // Declares the length code of a tag in the record-size table of the version record, so
    // that the header part may carry records of that tag (`AddHeaderRaw`): 0-127 the length
    // itself, 252 ULEB length, 253 byte length, 254 two-byte length, 255 four-byte length.
    void DeclareRecordSize(std::uint8_t tag, std::uint8_t sizeCode) { sizeTable_.emplace_back(tag, sizeCode); }

    // ---- names and types (header part) -------------------------------------------------
    // A scoped NAME record (0xCD kind 1): identifier and parent name index (kNoName: global).
    std::uint32_t AddName(std::string_view identifier, std::uint32_t parent = kNoName);
    // A scoped BLOCK record (kind 3): a lexical block of the named function.
    std::uint32_t AddBlockName(std::uint32_t function, std::uint32_t blockNumber);
    // A scoped OVERLOAD record (kind 2): a function name with its function type.
    std::uint32_t AddOverloadName(std::uint32_t function, std::uint32_t functionType);
    // Any scoped-name record: the kind byte and the body after it.
    std::uint32_t AddScopedName(std::uint8_t kind, const Bytes& body);

    // Type records (0x4A); each returns its type index.
    std::uint32_t AddPointer(std::uint32_t target);                         // sub-tag 15
    std::uint32_t AddReference(std::uint32_t target);                       // sub-tag 53
    // A pointer into a given memory: sub-tags 23-30 (DPTR0-7), 31-34 and 37-40 (CPTR0-7).
    std::uint32_t AddMemoryPointer(std::uint8_t subTag, std::uint32_t target);
    // Sub-tag 16 (two-byte count) unless `wide` or the count does not fit, then 41.
    std::uint32_t AddArray(std::uint32_t element, std::uint32_t byteSize, std::uint32_t count, bool wide = false);
    // Sub-tag 52: struct kind 1 struct, 2 union, 3 class in the low bits of `flags`.
    std::uint32_t AddStruct(std::uint32_t name, std::uint32_t flags, std::uint32_t byteSize,
                            const std::vector<StructMember>& members);
    // Sub-tag 51.
    std::uint32_t AddEnum(std::uint32_t underlying, std::uint32_t name, const std::vector<EnumConstant>& constants);
    // Sub-tag 20, or 35 when an attribute word is given.
    std::uint32_t AddFunctionType(std::uint32_t returnType, const std::vector<std::uint32_t>& parameters,
                                  std::uint8_t flags = 0, std::optional<std::uint32_t> attributeWord = std::nullopt);
    std::uint32_t AddTypedef(std::uint32_t base, std::uint32_t name);       // sub-tag 49
    std::uint32_t AddBits(std::uint8_t width, std::uint8_t offset, std::uint32_t declared);  // sub-tag 19
    std::uint32_t AddAttribute(std::uint8_t attribute, std::uint32_t base);  // sub-tag 21
    std::uint32_t AddAttribute1(std::uint32_t attributeWord, std::uint32_t base);  // sub-tag 36
    // Sub-tags 42 (data) and 43 (function): memory index (255 none), four flag bytes as one
    // big-endian word, target attribute bits (a byte string, empty for none).
    std::uint32_t AddDataAttribute(std::uint8_t memory, std::uint32_t base, std::uint32_t flagWord,
                                   const Bytes& targetBits = {});
    std::uint32_t AddFunctionAttribute(std::uint8_t memory, std::uint32_t base, std::uint32_t flagWord,
                                       const Bytes& targetBits = {});
    std::uint32_t AddPointerToMember(std::uint32_t member, std::uint32_t classType, std::uint32_t representation);
    // Any type record: the sub-tag and the fields after it (type-index fields already encoded
    // with `PutIndex`).
    std::uint32_t AddTypeRecord(std::uint8_t subTag, const Bytes& fields);
    // Appends a type index in this file's index width.
    void PutIndex(std::uint32_t index, Bytes& out) const;

    // Other names-and-types records.
    void AddSizeType(std::uint8_t code, std::uint8_t size);                 // 0x4F
    void SetDefaultPointerTypes(const std::array<std::uint8_t, 5>& bytes);  // 0xC1
    void AddMemoryInfo(const MemoryInfo& memory);                           // 0xC6
    void AddAttributeName(std::uint8_t row, std::uint8_t column, std::string_view name);  // 0xD3

    // ---- other header-part records -----------------------------------------------------
    // A name-map entry (0xC9): four-byte-counted name and text.
    void AddMappedName(std::string_view name, std::string_view text);
    // Segment information (0xC0), read by the variable information: a four-byte length of the
    // rest (the record layout opens with it), then the two-byte segment count and the segments.
    // `withLength` false leaves the length out, for readers that start at the count.
    void AddSegmentInfo(const std::vector<SegmentInfo>& segments, bool withLength = true);
    // A record group of macro definitions (0xBE) that a module's `AddMacroGroupRef` expands.
    void AddMacroGroup(std::uint16_t id, const std::vector<std::pair<std::string, std::string>>& macros);
    // A resource-tuple record (0xD9): ULEB length, then the body (`ResourceTupleBody`). The n-th
    // record of the file is tuple n, to which register variables refer.
    void AddResourceTuple(const Bytes& body);
    // Any bytes, tag included, at this place of the header part.
    void AddHeaderRaw(const Bytes& bytes);

    // ---- modules ------------------------------------------------------------------------
    // Starts a module; later header-part calls still go to the header part, which always
    // precedes the modules.
    Module& AddModule(std::string_view name, const ModuleHeader& header = ModuleHeader{});
    std::size_t ModuleCount() const { return modules_.size(); }
    Module& ModuleAt(std::size_t index) { return *modules_.at(index); }

    // ---- damage knobs -------------------------------------------------------------------
    // Writes this byte instead of the 0xBD that must follow the file header bytes.
    void SetVersionMarkerByte(std::uint8_t byte) { marker_ = byte; }
    // Writes this version byte; index numbers keep the width of the constructor's version.
    void SetVersionByteOverride(std::uint8_t version) { versionOverride_ = version; }
    // Inverts bit `bit` (0-15) of the check value of a part.
    void FlipCheckValueBit(Part part, unsigned bit);
    // Leaves out the 0xFF that ends the file.
    void OmitFileEnd() { omitFileEnd_ = true; }

    // The bytes of the file and, after it, the extent of each part (header first).
    Bytes Build();
    const std::vector<PartExtent>& Extents() const { return extents_; }
    // Writes `Build()` to a file; false when it cannot be written.
    bool WriteFile(const std::string& path);

private:
    void HeaderRecord(std::uint8_t tag, const Bytes& body);

    std::uint8_t version_;
    std::array<std::uint8_t, 6> fileHeader_{};
    std::uint8_t h7_ = 0;
    std::uint8_t h8_ = 0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> sizeTable_;
    Bytes headerRecords_;
    std::uint32_t nextName_ = 0;
    std::uint32_t nextType_ = 100;
    std::vector<std::unique_ptr<Module>> modules_;
    std::uint8_t marker_ = 0xBD;
    std::optional<std::uint8_t> versionOverride_;
    std::vector<std::pair<Part, unsigned>> flips_;
    bool omitFileEnd_ = false;
    std::vector<PartExtent> extents_;
};

// The records of one module of the executable, in the order they are added.
class TavroExeWriter::Module {
public:
    Module(const TavroExeWriter& file, std::string_view name, const ModuleHeader& header);
    ~Module();

    // ---- code -----------------------------------------------------------------------
    // Set location (0x51): memory type (kernel numbering, `MemoryType`) and address.
    void SetLocation(std::int32_t memoryType, std::uint32_t address);
    // The same with the raw segment-code byte, for codes no memory type maps to.
    void SetLocationCode(std::uint8_t code, std::uint32_t address);
    // Code bytes (0x39), split into records of at most 255 bytes; an empty list writes one
    // empty record.
    void AddCode(const Bytes& code);

    // ---- module attributes --------------------------------------------------------------
    void SetDebug(std::uint8_t mode);                                      // 0x52 T_DEBUG
    void SetAux(std::uint16_t flags);                                      // 0x53 T_AUX
    void SetAux1(std::uint16_t target, std::string_view option);           // 0x54 T_AUX_1
    // 0xBC T_ABS_VAR: four bytes. Bit 0 of the third byte asks the loader to descramble the
    // following code, which this writer does not do.
    void AddAbsVar(const std::array<std::uint8_t, 4>& bytes);
    void AddMacro(std::string_view name, std::string_view value);          // 0x4E
    void AddMacroGroupRef(std::uint16_t id);                               // 0xBF
    void SetDefaultPointerTypes(const std::array<std::uint8_t, 5>& bytes); // 0xC1

    // ---- symbols and blocks ---------------------------------------------------------------
    // A symbol record (0xCE) with its sub-definition records (176 with its 196 frame-size
    // list, 195, 215 in this order).
    void AddSymbol(const SymbolRecord& symbol);
    // Shorthands over `AddSymbol`, all with the place byte of the memory type:
    // a public (class 1) or local (class 3) function, variable or label at an absolute address.
    void AddFunction(std::uint32_t name, std::uint32_t functionType, std::int32_t memoryType, std::uint32_t address,
                     bool isPublic = true);
    void AddVariable(std::uint32_t name, std::uint32_t type, std::int32_t memoryType, std::uint32_t address,
                     bool isPublic = true);
    void AddLabel(std::uint32_t name, std::int32_t memoryType, std::uint32_t address, bool isPublic = true);
    // An automatic variable at a signed offset from frame 0 of names block 0 (class 7).
    void AddFrameVariable(std::uint32_t name, std::uint32_t type, std::int32_t offset);
    // A variable in a register: resource number `reg` of names block 0 (class 8).
    void AddRegisterVariable(std::uint32_t name, std::uint32_t type, std::uint32_t reg);
    // Block begin (0xD0) of a function body (the function's name index) or of a lexical block
    // (a block name index), with its source range (215) when given; then block end (0x49).
    void BeginBlock(std::uint32_t name, std::optional<SourceRange> range = std::nullopt);
    void EndBlock();
    // Assembler-mode change (0xDE) at the current label.
    void AddAsmModeChange(std::uint8_t mode);

    // ---- source and statement information -----------------------------------------------
    void AddSourceLines(const TavroSourceLines& lines);                   // 0xD6
    void AddSourceRange(const SourceRange& range);                         // 0xD7
    void AddStatementCommon(const StatementCommon& common);                // 0xD5 sub-tag 1
    void AddStatementProgram(const TavroStatementProgram& program);        // 0xD5 sub-tag 2

    // ---- call-frame information ---------------------------------------------------------
    // The records the system's call-frame writer makes for a block: the names and common
    // records it needs (once per module) and the block record. `functionIndex` is the
    // function's name index.
    void AddCallFrameInfo(const OgCallFrameInfo& block, std::optional<std::uint32_t> functionIndex);
    // One call-frame record (0xD4) with a body of the test's own.
    void AddCallFrameRecord(const Bytes& body);

    // ---- anything else ------------------------------------------------------------------
    // Any bytes, tag included, at this place of the module.
    void AddRaw(const Bytes& bytes);

    // Ends the module with 0x3D, the word 0 and this entry address instead of 0x3F.
    void SetEntry(std::uint32_t address) { entry_ = address; }

    // The module's bytes from the begin tag through the end record (no check value).
    Bytes Body() const;

private:
    void Record(std::uint8_t tag, const Bytes& body);

    const TavroExeWriter& file_;
    std::string name_;
    ModuleHeader header_;
    Bytes records_;
    std::optional<std::uint32_t> entry_;
    std::unique_ptr<OgTavroCfiWriter> cfi_;
};

}  // namespace tavrotest
