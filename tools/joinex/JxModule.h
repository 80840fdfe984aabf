#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvRecordTags.h"

// What the linker keeps of one relocatable module after reading it: its segments, symbols,
// runtime-model attributes, the program of code and expression elements that fills its segment
// parts, and the debug records that are carried into an executable.
namespace joinex {

using Bytes = std::vector<std::uint8_t>;

// The segment kinds of a declaration's type byte (bits 7-5).
enum class SegmentKind : std::uint8_t { Relocatable = 1, NotRoot = 2, Common = 3 };

struct SegmentDecl {
    std::string name;
    std::uint8_t typeCode = 0;      // the memory type's code byte (bits 4-0 of the type byte)
    SegmentKind kind = SegmentKind::Relocatable;
    std::uint8_t alignment = 0;     // as a power of two
    bool noRoot = false;
    bool absolute = false;          // declared with a start address
    std::uint32_t start = 0;        // for an absolute declaration
    std::uint32_t size = 0;         // the highest location the module reached in it
    // False for a number the module left out: the compiler numbers its segment parts from 1.
    bool declared = true;
};

// The symbol kinds of a symbol record that the linker acts on.
namespace SymbolKind {
inline constexpr std::uint8_t kPublicAbsolute = tavro::TvSymbolKind::kPublicAbsolute;
inline constexpr std::uint8_t kPublicRelocatable = tavro::TvSymbolKind::kPublicSegment;
inline constexpr std::uint8_t kLocalAbsolute = tavro::TvSymbolKind::kLocalAbsolute;
inline constexpr std::uint8_t kLocalRelocatable = tavro::TvSymbolKind::kLocalSegment;
inline constexpr std::uint8_t kExternal = tavro::TvSymbolKind::kExternal;
inline constexpr std::uint8_t kWeakPublic = tavro::TvSymbolKind::kPublicWeak;
inline constexpr std::uint8_t kMultiWeakPublic = tavro::TvSymbolKind::kPublicMultiWeak;
}  // namespace SymbolKind

// A location-list entry of a symbol record.
struct SymbolLocation {
    std::uint32_t segment = 0;
    std::uint32_t start = 0;
    std::uint8_t kind = 0;
    std::uint32_t index = 0;
    std::uint32_t value = 0;
};

// A frame-size entry of a function's frame lists.
struct FrameEntry {
    std::uint32_t segment = 0;
    std::uint32_t size = 0;
    std::uint16_t flags = 0;
};

struct Symbol {
    std::uint8_t kind = 0;
    std::uint32_t segment = 0;      // segment index; for an external its external index
    std::uint32_t value = 0;
    std::uint32_t nameIndex = 0;
    std::string name;
    std::uint32_t type = 0;
    std::vector<SymbolLocation> locations;
    // A function record that followed the symbol: the module's number of the function (the
    // call-frame blocks and call records name functions by it) and its attributes. An external
    // function's record gives the same, with its argument frame only.
    bool isFunction = false;
    bool isExternalFunction = false;
    std::uint16_t functionNumber = 0;
    std::uint32_t functionAttributes = 0;
    std::vector<FrameEntry> frames;
    // The compiler's debug records that follow the symbol: its source range (the body of a
    // source-range record) and its variable attributes (the body after the length word).
    Bytes range;
    Bytes attributes;
    bool inBlock = false;           // defined inside a function or lexical block

    bool IsPublic() const {
        return kind == SymbolKind::kPublicAbsolute || kind == SymbolKind::kPublicRelocatable || IsWeak();
    }
    bool IsWeak() const { return kind == SymbolKind::kWeakPublic || kind == SymbolKind::kMultiWeakPublic; }
    bool IsRelocatable() const {
        return kind == SymbolKind::kPublicRelocatable || kind == SymbolKind::kLocalRelocatable || IsWeak();
    }
};

// One element of a module's code program, in the order the module holds them. The program is
// run once every segment is placed: data elements fill the image, expression elements drive
// the evaluation stack, store elements write its top into the image.
struct Element {
    enum class Kind : std::uint8_t {
        Data,        // bytes at the location
        Operator,    // an expression element (`code`, operands `a`, `b`, `text`)
        Store,       // the top of the stack written in `width` bytes at the location
    };
    Kind kind = Kind::Data;
    std::uint8_t code = 0;
    std::uint8_t width = 0;
    std::int32_t segment = -1;      // the location: a segment index, or -1 for absolute memory
    std::uint32_t offset = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::string text;
    Bytes data;
};

// A call record: the calling and the called function by their numbers in the module, and the
// frames in use at the call (the caller's list, then the callee's).
struct CallEntry {
    std::uint16_t caller = 0;
    std::uint16_t callee = 0;
    bool indirect = false;
    std::vector<FrameEntry> frames;
};

// A source position of an assembler statement, at a location of the module.
struct LineEntry {
    std::int32_t segment = -1;
    std::uint32_t offset = 0;
    std::uint32_t file = 0;
    std::uint32_t line = 0;
    std::uint32_t length = 0;
};

// A call-frame-information record at the location where its block starts: where the record
// came in the assembler's modules, at the start of its segment part in the compiler's. Data
// blocks name their function by the module's function number (assembler) or name index
// (compiler); `function` is that number plus one (0 for none), kept apart from the bytes around
// it because the executable names the function by its renumbered name instead.
struct CallFrameRecord {
    std::int32_t segment = -1;      // a segment index, or -1 for absolute memory
    std::uint32_t offset = 0;
    bool isData = false;
    Bytes head;                     // the sub-tag, and for a data block its common and length
    std::uint32_t function = 0;
    Bytes rest;
};

// A debug record of the code stream that describes a place of the program: a block begin (with
// the block's name index and source range), a block end, a symbol defined inside a block (by its
// position in the symbols), or a statement-information record (its body) of the segment part that
// starts at the location.
struct PlacedDebug {
    enum class Kind : std::uint8_t { BlockBegin, BlockEnd, Symbol, Statements };
    Kind kind = Kind::BlockBegin;
    std::int32_t segment = -1;
    std::uint32_t offset = 0;
    std::uint32_t value = 0;
    Bytes body;
};

struct SourceFile {
    std::uint32_t index = 0;
    std::string path;
    std::uint8_t stamp[6] = {0, 0, 0, 0, 0, 0};
};

struct RuntimeAttribute {
    std::string key;
    std::string value;
};

struct Module {
    std::string file;               // the file the module was read from
    std::string name;
    bool isLibrary = false;         // begun by the library-module tag: linked only on demand
    std::uint8_t header[6] = {0, 0, 0, 0, 0, 0};  // version, flags, processor, day, month, year
    std::uint16_t aux = 0;
    std::uint16_t target = 0;
    std::string producer;
    int debugMode = -1;
    std::vector<RuntimeAttribute> runtime;
    std::vector<SegmentDecl> segments;                  // by segment index
    std::vector<Symbol> symbols;                        // in record order
    std::vector<std::uint32_t> externals;               // external index -> position in symbols
    std::vector<Element> program;
    std::vector<Bytes> names;                           // names-block entries: sub-tag and body
    std::vector<std::pair<std::uint32_t, Bytes>> types; // type index and the body after it
    // What the types' memories are: basic-type sizes, default pointer types, memory and
    // attribute names; each record whole, its tag first.
    std::vector<Bytes> memoryRecords;
    std::vector<SourceFile> files;
    std::vector<LineEntry> lines;
    std::vector<std::pair<std::string, std::string>> macros;
    std::vector<CallFrameRecord> callFrames;            // in record order
    std::vector<CallEntry> calls;                       // in record order
    Bytes lineSequence;                                 // the source-line sequence record's body
    std::vector<Bytes> registerLists;                   // register-list bodies by index
    std::vector<PlacedDebug> debug;                     // in record order
    // The entry: none, an absolute address, or a segment and offset.
    enum class Entry : std::uint8_t { None, Absolute, Relocatable } entry = Entry::None;
    std::uint32_t entrySegment = 0;
    std::uint32_t entryOffset = 0;
    bool hasErrors = false;         // the assembler marked a statement in error

    std::uint8_t Version() const { return header[0]; }
    const Symbol* External(std::uint32_t index) const {
        return index < externals.size() ? &symbols[externals[index]] : nullptr;
    }
};

}  // namespace joinex
