/*
 * Feeds hand-encoded big-endian records to TvVariableInfoOld and compares what it reports through
 * the Builder callbacks with an ordered text log. Small encoders build the byte strings,
 * LogBuilder turns callbacks into log lines and numbered handles, and ErrorCapture gathers the
 * internal error texts that accompany a TvFormatError. Tests that read records call BeginModule
 * first. File-scope symbols reach the log at once, while symbols inside blocks appear only when
 * FinishFile replays them, so the point at which a test looks at the log matters. The last test
 * mutates records with a fixed random sequence and accepts either success or TvFormatError.
 */
#include "debugger/kernel/objformat/TvVariableInfoOld.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/TvPut.h"
#include "debugger/kernel/typemodel/test/FakeSymbols.h"

using namespace dbginfo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Type 1 is a two-byte signed integer, type 2 a function type, type 3 an unsigned byte; names
// from 1000 on denote lexical blocks.
struct LogBuilder : TvVariableInfoOld::Builder {
    // One line per callback in call order, so comparing the whole vector checks the sequence as
    // well as the content.
    std::vector<std::string> log;
    // A deque keeps the addresses of its elements when it grows at the end, so pointers handed out
    // earlier stay valid; a vector could move them.
    std::deque<FakeTypedefSymbol> symbols;  // identities handed out
    // Functions and blocks draw from this one counter, so their handles never coincide. Starting
    // at 1 keeps 0 free to show a null handle in the log.
    int nextHandle = 1;

    // Prints index and offset in decimal: offset 0x200 in space 1 becomes "1:512", and a default
    // label becomes "0:0". The kind is not printed.
    static std::string Label(const TvLabel& l) {
        std::ostringstream out;
        out << l.Index() << ':' << l.Value();
        return out.str();
    }
    // Each call yields a distinct address even for a repeated name, which lets a test check
    // identity by pointer.
    const PaSymbol* NewSymbol(const std::string& name) { return &symbols.emplace_back(name); }

    // The facts steer how a symbol record is classified: type 2 leads to CreateFunction, type 1 at
    // file scope to CreateGlobalVariable. Index 0, used by the assembler label records, falls to
    // the default and gets value-initialised facts.
    TypeFacts Type(std::uint32_t index) override {
        switch (index) {
            case 1: return {true, false, true, 2};
            case 2: return {true, true, false, 0};
            case 3: return {true, false, false, 1};
            default: return {};
        }
    }
    std::string NameText(std::uint32_t index) override { return "n" + std::to_string(index); }
    // Decides how BeginBlock treats the name it reads: 5 opens a function, 1000 opens a lexical
    // block inside it.
    bool NameIsBlock(std::uint32_t index) override { return index >= 1000; }
    void ModuleStarted(std::int32_t module) override { log.push_back("module " + std::to_string(module)); }
    // The star exposes kindIs8, because attribute words 4 and 8 both decode to kind 1 and would
    // otherwise log the same. Frame sizes print in ascending key order, as the map iterates.
    const PaSymbol* CreateFunction(const TvVariableInfoOld::FunctionDefinition& f,
                                   const std::map<std::uint64_t, std::uint64_t>& frameSizes) override {
        std::string entry = "function " + NameText(f.nameIndex) + " @" + Label(f.address) + " kind " +
                            std::to_string(f.kind) + (f.kindIs8 ? "*" : "") + " public " + std::to_string(f.isPublic);
        for (const auto& [key, size] : frameSizes) entry += " frame " + std::to_string(key) + "=" + std::to_string(size);
        log.push_back(entry);
        return NewSymbol(NameText(f.nameIndex));
    }
    // Writes the kind and the relative start of each location, so a variable that moves into a
    // register after 12 bytes shows "[1 0] [3 12]".
    std::string Locations(const TvVariableInfoOld::VariableDefinition& v) {
        std::string text;
        for (const auto& l : v.locations) text += " [" + std::to_string(l.kind) + " " + std::to_string(l.start) + "]";
        return text;
    }
    const PaSymbol* CreateGlobalVariable(const TvVariableInfoOld::VariableDefinition& v) override {
        log.push_back("global " + NameText(v.nameIndex) + " @" + Label(v.address) + Locations(v));
        return NewSymbol(NameText(v.nameIndex));
    }
    const PaSymbol* CreateStaticLocal(void* function, const TvVariableInfoOld::VariableDefinition& v) override {
        log.push_back("static " + NameText(v.nameIndex) + " in " + std::to_string(Id(function)) + Locations(v));
        return NewSymbol(NameText(v.nameIndex));
    }
    const PaSymbol* CreateAutoVariable(void* function, void* block, const TvVariableInfoOld::VariableDefinition& v) override {
        log.push_back("auto " + NameText(v.nameIndex) + " in " + std::to_string(Id(function)) + "/" +
                      std::to_string(Id(block)) + " at " + std::to_string(v.offsetInBlock) + " extent " +
                      std::to_string(v.extent) + Locations(v));
        // Null means that no identity is handed out, so the symbols deque counts only functions,
        // globals and static locals.
        return nullptr;
    }
    const PaSymbol* CreateUnlocatedVariable(void* function, const TvVariableInfoOld::VariableDefinition& v) override {
        log.push_back("unlocated " + NameText(v.nameIndex) + " in " + std::to_string(Id(function)));
        return nullptr;
    }
    void CreateTypeName(void* function, std::uint32_t name, std::uint32_t type) override {
        log.push_back("typename " + NameText(name) + " type " + std::to_string(type) + " in " + std::to_string(Id(function)));
    }
    const PaSymbol* CreateAsmSymbol(std::uint32_t name, std::int32_t module, bool isPublic, const TvLabel& a) override {
        // Label leaves out the kind, so "0:0" alone would not prove that the address equals a
        // default label; the extra word records that comparison.
        log.push_back("asm " + NameText(name) + " module " + std::to_string(module) + " public " +
                      std::to_string(isPublic) + " @" + Label(a) + (a == TvLabel() ? " zero" : ""));
        return nullptr;
    }
    void* OpenFunction(std::uint32_t name, const TvLabel& start, const DiSourceRange&) override {
        log.push_back("open " + NameText(name) + " @" + Label(start) + " as " + std::to_string(nextHandle));
        // The handle is only a number in pointer form. It must never be dereferenced; Id turns it
        // back into the number for the log.
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(nextHandle++));
    }
    void* CreateBlock(void* function, void* parent, std::uint32_t name, const TvLabel& start,
                      const DiSourceRange&) override {
        log.push_back("block " + NameText(name) + " in " + std::to_string(Id(function)) + "/" +
                      std::to_string(Id(parent)) + " @" + Label(start) + " as " + std::to_string(nextHandle));
        // Takes the next number after the enclosing function's, so the first block inside function
        // 1 becomes 2.
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(nextHandle++));
    }
    void BlockEnded(void*, void* block, std::uint32_t size) override {
        log.push_back("end block " + std::to_string(Id(block)) + " size " + std::to_string(size));
    }
    void FunctionEnded(void* function, std::uint32_t size) override {
        log.push_back("end function " + std::to_string(Id(function)) + " size " + std::to_string(size));
    }
    void DefineSegment(const std::string& name, const TvLabel& start, std::uint32_t size) override {
        log.push_back("segment " + name + " @" + Label(start) + " size " + std::to_string(size));
    }
    // Lists the final mode table in the map's own order as label=mode pairs, which makes its
    // boundaries visible to the test.
    void FileComplete(const TvVariableInfoOld::AsmModeMap& modes) override {
        std::string entry = "complete";
        for (const auto& [label, mode] : modes) entry += " " + Label(label) + "=" + std::to_string(mode);
        log.push_back(entry);
    }
    static std::uintptr_t Id(void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }
};

// Internal errors are collected instead of printed.
struct ErrorCapture {
    // Static because the handler is a lambda without captures and has no instance to write to. All
    // captures share this list, so two must not be alive at once.
    static inline std::vector<std::string> texts;
    GeInternalErrorHandler previous;
    // Installing the handler returns the one it replaces, which is kept for the destructor.
    // Clearing the list drops texts left by an earlier test.
    ErrorCapture() : previous(GeSetInternalErrorHandler([](const char* t) { texts.push_back(t); })) { texts.clear(); }
    // Restoring here also covers a test that leaves early through a failed ASSERT.
    ~ErrorCapture() { GeSetInternalErrorHandler(previous); }
};

// A symbol record (tag already taken): 4-byte length, then class, selector, place, value, name
// index, two-byte type index, live ranges.
struct LiveRange {
    // The object-format byte for the space of the range's start: 1 is code space 1, 7 is memory
    // type 2.
    std::uint8_t segmentType;
    std::uint32_t start;
    std::uint8_t storageClass, selector, place;
    // Read according to the storage class; with class 8 it is a register number.
    std::uint32_t value;
};
// The length counts the body without its own four bytes. The fixed part takes 15 bytes and each
// live range 13 more, so a record with one range starts with 28 and occupies 32 bytes.
Bytes SymbolRecord(std::uint8_t storageClass, std::uint32_t value, std::uint32_t name, std::uint32_t type,
                   const std::vector<LiveRange>& ranges = {}, std::uint8_t place = 3) {
    TvBuffer body;
    TvPutByte(storageClass, body);
    TvPutByte(0, body);
    TvPutByte(place, body);
    TvPut32(value, body);
    TvPut32(name, body);
    // A two-byte type index suits only a TvVariableInfoOld constructed with false; one constructed
    // with true expects LEB128 here.
    TvPut16(type, body);
    TvPut16(static_cast<std::uint32_t>(ranges.size()), body);
    for (const LiveRange& r : ranges) {
        TvPutByte(0, body);
        TvPutByte(r.segmentType, body);
        TvPut32(r.start, body);
        TvPutByte(r.storageClass, body);
        TvPutByte(r.selector, body);
        TvPutByte(r.place, body);
        TvPut32(r.value, body);
    }
    // The length goes in front but is known only once the body is complete, hence the second
    // buffer.
    TvBuffer record;
    TvPut32(static_cast<std::uint32_t>(body.size()), record);
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

// Encodes an attribute record with its tag 195, two zero bytes, the four-byte word and a list
// preceded by a one-byte length. Attributes(8) gives 195, 0, 0, 0, 0, 0, 8, 0. The one-byte length
// limits the list to 255 bytes.
Bytes Attributes(std::uint32_t word, Bytes list = {}) {
    TvBuffer b{195, 0, 0};
    TvPut32(word, b);
    TvPutByte(static_cast<std::uint32_t>(list.size()), b);
    b.insert(b.end(), list.begin(), list.end());
    return b;
}

// Joins a symbol record with the records that follow it, since DefineSymbolRecord reads both from
// one input.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Labels are compared with EXPECT_TRUE: their printer belongs to the model library.
// Code space 1 (object-format byte 1) addresses.
constexpr std::uint32_t kCode = (1u << 4) | 3u;

// The low four bits of the word hold the label kind and the bits above them the address space, so
// kCode is 0x13: kind 3 in space 1.
TvLabel L(std::uint32_t word, std::uint32_t offset) { return TvVariableInfoOld::Label(word, offset); }
TvLabel Code(std::uint32_t offset) { return TvVariableInfoOld::Address(1, offset); }

// The fields overlap between the two uses of the word. For functions the kind starts at bit 2, the
// variant at bit 6 and the access at bit 9; for variables the access is at bits 4-5. So 20 is
// function kind 4 and at the same time variable access 1.
TEST(TvVariableInfoOld, AttributeDecoders) {
    struct Case { std::uint32_t word; int kind; int variant; int functionAccess; int variableAccess; };
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {4, 1, 0, 0, 0}, {8, 1, 0, 0, 0}, {12, 2, 0, 0, 0}, {16, 3, 0, 0, 1}, {20, 4, 0, 0, 1},
        {64, 0, 1, 0, 0}, {128, 0, 2, 0, 0}, {192, 0, 3, 0, 0}, {0x200, 0, 0, 1, 0}, {0x400, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TvVariableInfoOld::FunctionKind(c.word), c.kind) << c.word;
        EXPECT_EQ(TvVariableInfoOld::FunctionVariant(c.word), c.variant) << c.word;
        EXPECT_EQ(TvVariableInfoOld::FunctionAccess(c.word), c.functionAccess) << c.word;
        EXPECT_EQ(TvVariableInfoOld::VariableAccess(c.word), c.variableAccess) << c.word;
    }
    // Variables use bits 4-5 alone.
    EXPECT_EQ(TvVariableInfoOld::VariableAccess(0x20), 2);
    ErrorCapture errors;
    // The first value without a meaning in each field: 24 is 6 in the kind field, 256 is 4 in the
    // variant field, and 0x600 and 0x30 are both 3 as access codes.
    EXPECT_THROW(TvVariableInfoOld::FunctionKind(24), TvFormatError);
    EXPECT_THROW(TvVariableInfoOld::FunctionVariant(256), TvFormatError);
    EXPECT_THROW(TvVariableInfoOld::FunctionAccess(0x600), TvFormatError);
    EXPECT_THROW(TvVariableInfoOld::VariableAccess(0x30), TvFormatError);
    // One text per throw. Function and variable access report the same message, so the last two
    // entries are equal.
    EXPECT_EQ(errors.texts, (std::vector<std::string>{"FunctionKind - TvVariableInfoOld: unexpected function kind.",
                                                      "FunctionVariant - TvVariableInfoOld: unexpected function variant.",
                                                      "Access - TvVariableInfoOld: unexpected access code.",
                                                      "Access - TvVariableInfoOld: unexpected access code."}));
}

TEST(TvVariableInfoOld, LabelsAndAddresses) {
    // 10 - 14 is -4, which the unsigned 32-bit result holds as 0xFFFFFFFC.
    EXPECT_EQ(TvVariableInfoOld::SubtractLabels(L(kCode, 10), L(kCode, 14)), 0xFFFFFFFCu);
    // Only the space survives from the given word: 0x2F keeps its 2, and the low four bits become
    // the address kind 3.
    EXPECT_EQ(TvVariableInfoOld::AddressLabel(0x2F, 5).Word0(), 0x23u);
    // The kind is a signed four-bit number, so 0xF reads as -1.
    EXPECT_EQ(L(0xF, 0).Kind(), -1);

    ErrorCapture errors;
    // The first pair differs in kind, 3 against 2; the second has equal kinds but lies in spaces 1
    // and 2. Each mismatch has its own message.
    EXPECT_THROW(TvVariableInfoOld::SubtractLabels(L(kCode, 1), L((1u << 4) | 2u, 0)), TvFormatError);
    EXPECT_THROW(TvVariableInfoOld::SubtractLabels(L(kCode, 1), L((2u << 4) | 3u, 0)), TvFormatError);
    EXPECT_EQ(errors.texts, (std::vector<std::string>{"Subtracting labels of different kinds",
                                                      "Subtracting addresses in different address spaces"}));

    // Object-format byte 7 is memory type 2.
    EXPECT_TRUE(TvVariableInfoOld::GetAddress({kCode, 0, 1, 7, 0, 0x1234}) == TvVariableInfoOld::Address(2, 0x1234));
    // Storage class 23 has no location, so the value 0x1234 is ignored and the default label comes
    // back.
    EXPECT_TRUE(TvVariableInfoOld::GetAddress({kCode, 0, 23, 7, 0, 0x1234}) == TvLabel());
    errors.texts.clear();
    // Class 7, used for automatic variables, has no fixed address, so GetAddress refuses it; class
    // 5 is refused by LocationOf.
    EXPECT_THROW(TvVariableInfoOld::GetAddress({kCode, 0, 7, 0, 0, 0}), TvFormatError);
    EXPECT_THROW(TvVariableInfoOld::LocationOf({kCode, 0, 5, 0, 0, 0}, 2, false), TvFormatError);
    EXPECT_EQ(errors.texts, (std::vector<std::string>{"GetAddress - illegal storage class", "Unexpected storage class: 5"}));

    using L = TvVariableInfoOld::Location;
    // From here to the end of the test L names the Location type and hides the label helper of the
    // same name. The same 32 bits read as -1 for a signed type and as 4294967295 for an unsigned
    // one.
    const L constant = TvVariableInfoOld::LocationOf({kCode, 0, 22, 0, 0, 0xFFFFFFFF}, 4, true);
    EXPECT_EQ(constant.kind, L::kConstant);
    EXPECT_EQ(constant.constant, -1);
    EXPECT_EQ(TvVariableInfoOld::LocationOf({kCode, 0, 22, 0, 0, 0xFFFFFFFF}, 4, false).constant, 0xFFFFFFFF);
    // These braces put the place (2) before the selector (5), the reverse of their order in an
    // encoded symbol record. The value 0xFFFFFFFE is taken as the signed offset -2.
    const L framed = TvVariableInfoOld::LocationOf({kCode, 0, 27, 2, 5, 0xFFFFFFFE}, 2, true);
    EXPECT_EQ(framed.kind, L::kFrameRelative);
    EXPECT_EQ(framed.selector, 5u);
    EXPECT_EQ(framed.frame, 2u);
    EXPECT_EQ(framed.offset, -2);
    EXPECT_EQ(TvVariableInfoOld::LocationOf({kCode, 0, 8, 0, 0, 9}, 2, true).registerNumber, 9u);
    EXPECT_EQ(TvVariableInfoOld::LocationOf({kCode, 0, 23, 0, 0, 9}, 2, true).kind, L::kNone);
}

TEST(TvVariableInfoOld, FileScopeSymbolsAtOnceBlockSymbolsAfterTheFile) {
    LogBuilder builder;
    TvVariableInfoOld info(false, builder);
    info.BeginModule(0, true);

    // A global int at 0x200 of space 1, with attributes.
    TvBufferInput global(Concat({SymbolRecord(1, 0x200, 6, 1, {}, 1), Attributes(0x10)}));
    info.DefineSymbolRecord(global, kCode, 0x100);
    // The first entry is "module 0" and the second the global, reported without waiting for
    // FinishFile. ASSERT stops the test before the index below could run past the end.
    ASSERT_EQ(builder.log.size(), 2u);
    EXPECT_EQ(builder.log[1], "global n6 @1:512 [0 0]");

    // A function body from 0x100 to 0x140 with an automatic variable with one live range and an
    // inner lexical block.
    TvBufferInput function(Concat({SymbolRecord(1, 0x100, 5, 2, {}, 1), Attributes(8)}));
    info.DefineSymbolRecord(function, kCode, 0x100);
    // The four bytes are name index 5, which NameIsBlock denies, so this opens the function body.
    TvBufferInput blockId({0, 0, 0, 5});
    info.BeginBlock(blockId, kCode, 0x100);
    // The variable is declared at 0x104, 4 bytes into the function. Its live range moves it to
    // register 3 at 0x110, 12 bytes later, which gives "at 4 extent 12" and the second location
    // "[3 12]".
    TvBufferInput local(SymbolRecord(7, 0xFFFE, 7, 1, {{1, 0x110, 8, 0, 0, 3}}));
    info.DefineSymbolRecord(local, kCode, 0x104);
    // 0x03E8 is 1000, the first index that counts as a lexical block.
    TvBufferInput innerId({0, 0, 0x03, 0xE8});
    info.BeginBlock(innerId, kCode, 0x120);
    // Without live ranges the extent is 0. The offset counts from the enclosing block, not from
    // the function: 0x124 - 0x120 is 4.
    TvBufferInput inner(SymbolRecord(7, 4, 8, 3));
    info.DefineSymbolRecord(inner, kCode, 0x124);
    // Blocks close innermost first. This end belongs to the block opened at 0x120 and gives size
    // 16; the next one belongs to the function and gives 0x140 - 0x100, or 64.
    info.EndBlock(kCode, 0x130);
    info.EndBlock(kCode, 0x140);
    EXPECT_EQ(builder.log.size(), 3u);  // the function itself; nothing from inside yet
    EXPECT_EQ(builder.log[2], "function n5 @1:256 kind 1* public 1");

    info.FinishFile();
    // Skips the module, global and function entries already checked. The replay names the module
    // again before it opens the function.
    const std::vector<std::string> replay(builder.log.begin() + 3, builder.log.end());
    EXPECT_EQ(replay, (std::vector<std::string>{
                          "module 0",
                          "open n5 @1:256 as 1",
                          "auto n7 in 1/1 at 4 extent 12 [1 0] [3 12]",
                          "block n1000 in 1/1 @1:288 as 2",
                          "auto n8 in 1/2 at 4 extent 0 [1 0]",
                          "end block 2 size 16",
                          "end function 1 size 64",
                          "complete",
                      }));
    EXPECT_TRUE(info.IsComplete());
    ASSERT_EQ(builder.symbols.size(), 2u);
    // Lookup works both ways between address and symbol. The deque is in creation order, the
    // global first and the function second, and a null symbol maps to the default label.
    EXPECT_EQ(info.SymbolAt(Code(0x200)), &builder.symbols[0]);
    EXPECT_TRUE(info.AddressOf(&builder.symbols[1]) == Code(0x100));
    EXPECT_TRUE(info.AddressOf(nullptr) == TvLabel());
}

// Records with type index 0 stand for assembler labels. Class 1 takes its address from the value,
// class 23 drops the value 0x40 and gets the default label, and class 6 names a type. Outside any
// function the type name is logged with handle 0.
TEST(TvVariableInfoOld, AssemblerLabelsAndTypeNames) {
    LogBuilder builder;
    TvVariableInfoOld info(false, builder);
    info.BeginModule(3, true);
    TvBufferInput label(SymbolRecord(1, 0x40, 9, 0, {}, 1));
    info.DefineSymbolRecord(label, kCode, 0);
    TvBufferInput unlocated(SymbolRecord(23, 0x40, 10, 0));
    info.DefineSymbolRecord(unlocated, kCode, 0);
    TvBufferInput registerLabel(SymbolRecord(8, 0x40, 11, 0));  // a register without type: nothing
    info.DefineSymbolRecord(registerLabel, kCode, 0);
    TvBufferInput typeName(SymbolRecord(6, 0, 12, 1));
    info.DefineSymbolRecord(typeName, kCode, 0);
    EXPECT_EQ(builder.log, (std::vector<std::string>{"module 3", "asm n9 module 3 public 1 @1:64",
                                                     "asm n10 module 3 public 0 @0:0 zero", "typename n12 type 1 in 0"}));
    // The info keeps its own TvAsmSymbol objects even though the builder returned null for them.
    // The register record adds none, so there are two.
    ASSERT_EQ(info.AsmSymbols().size(), 2u);
    const TvAsmSymbol& first = *info.AsmSymbols()[0];
    EXPECT_EQ(first.Name(), "n9");
    EXPECT_EQ(first.ModuleIndex(), 3);
    EXPECT_TRUE(first.IsPublic());
    EXPECT_TRUE(info.AsmSymbols()[1]->Address() == TvLabel());
    EXPECT_TRUE(first.Address() == Code(0x40));
}

TEST(TvVariableInfoOld, LiveRangesInAnotherSpaceAbandonTheModule) {
    LogBuilder builder;
    TvVariableInfoOld info(false, builder);
    info.BeginModule(0, true);
    // The symbol is defined in space 1, but byte 7 puts the live range in memory type 2. Its start
    // cannot be expressed relative to the definition, so the subtraction throws and
    // DefineSymbolRecord passes the exception on.
    TvBufferInput record(SymbolRecord(1, 0x200, 6, 1, {{7, 0x10, 1, 0, 1, 0x300}}, 1));
    ErrorCapture errors;
    EXPECT_THROW(info.DefineSymbolRecord(record, kCode, 0x100), TvFormatError);
    EXPECT_EQ(errors.texts, std::vector<std::string>{"Subtracting addresses in different address spaces"});
}

// The first module sets the byte order. A second one with the same order is accepted, and the
// third, which differs, throws.
TEST(TvVariableInfoOld, ModulesMustShareOneByteOrder) {
    LogBuilder builder;
    TvVariableInfoOld info(false, builder);
    info.BeginModule(0, false);
    info.BeginModule(1, false);
    ErrorCapture errors;
    EXPECT_THROW(info.BeginModule(2, true), TvFormatError);
    EXPECT_EQ(errors.texts, std::vector<std::string>{"Cannot handle modules with different endianness"});
}

TEST(TvVariableInfoOld, FrameSizesAndSourceRanges) {
    LogBuilder builder;
    TvVariableInfoOld info(true, builder);  // LEB128 numbers
    info.BeginModule(0, true);
    // Type index 2 as LEB128 in a record built for two-byte indices: rebuild by hand.
    TvBuffer body{1, 0, 1};
    TvPut32(0x100, body);
    TvPut32(5, body);
    TvPutULeb(2, body);
    TvPut16(0, body);
    TvBuffer record;
    TvPut32(static_cast<std::uint32_t>(body.size()), record);
    record.insert(record.end(), body.begin(), body.end());
    TvBuffer subFunc{176, 0, 0, 0, 0, 0, 0};
    TvPut32(0xC00, subFunc);
    subFunc.insert(subFunc.end(), {1, 0xAA, 0});
    // Tag 196, a four-byte count and then the entries, each made of tag 216, a length of 3 and
    // three bytes. The two entries differ in key, size and last byte, and only the first, 4=20, is
    // expected in the log.
    TvBuffer sizes{196};
    TvPut32(2, sizes);
    sizes.insert(sizes.end(), {216, 3, 4, 20, 2, 216, 3, 5, 30, 0});
    // A source range record: tag 215, a length of 4 and four bytes, which must be consumed along
    // with the other records after the symbol.
    TvBuffer range{215, 4, 10, 2, 1, 7};
    TvBufferInput in(Concat({record, subFunc, sizes, Attributes(0), range, Bytes{0x99}}));
    info.DefineSymbolRecord(in, kCode, 0x100);
    EXPECT_EQ(builder.log.back(), "function n5 @1:256 kind 0 public 1 frame 4=20");
    // Byte 0x99 starts no record that belongs to the symbol, so DefineSymbolRecord has to stop in
    // front of it without consuming it.
    EXPECT_EQ(in.Remaining(), 1u);  // the next record stays for the reader

    TvBuffer badSizes{196};
    TvPut32(1, badSizes);
    // The entry starts with 215 where a frame size entry needs 216, while its length and content
    // stay plausible, so the tag alone causes the error.
    badSizes.insert(badSizes.end(), {215, 3, 4, 20, 2});
    subFunc.insert(subFunc.end(), badSizes.begin(), badSizes.end());
    TvBufferInput bad(Concat({record, subFunc}));
    ErrorCapture errors;
    EXPECT_THROW(info.DefineSymbolRecord(bad, kCode, 0x100), TvFormatError);
    EXPECT_EQ(errors.texts, std::vector<std::string>{"Unexpected frame size record"});
}

TEST(TvVariableInfoOld, LengthsBeyondTheFileAreRefused) {
    LogBuilder builder;
    TvVariableInfoOld info(false, builder);
    info.BeginModule(0, true);
    // Each input claims more than it holds or less than its fixed fields need. A segment count of
    // 0xFFFF announces 65535 segments with one byte left, and a group length of 1 cannot cover the
    // two-byte id.
    struct Case { const char* what; Bytes bytes; };
    const Case cases[] = {
        {"symbol length", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {"group length", {0xFF, 0xFF, 0xFF, 0xF0, 0, 1, 2}},
        {"group shorter than its id", {0, 0, 0, 1, 0}},
        {"live range count", Concat({Bytes{0, 0, 0, 13, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 6, 0, 1, 0xFF, 0xFF}})},
        {"frame size count", Concat({SymbolRecord(1, 0, 5, 2), Bytes{176, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 196,
                                                                     0xFF, 0xFF, 0xFF, 0xFF, 216}})},
        {"segment count", {0xFF, 0xFF, 1}},
        {"segment range count", {0, 1, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
        {"truncated symbol", {0, 0, 0, 4, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        TvBufferInput in(c.bytes);
        const std::string what = c.what;
        // The start of the case name picks the operation under test. A new case must begin with
        // "group" or "segment", or it goes to DefineSymbolRecord.
        if (what.rfind("group", 0) == 0)
            EXPECT_THROW(info.StoreGroup(in), TvFormatError) << what;
        else if (what.rfind("segment", 0) == 0)
            EXPECT_THROW(info.SegmentInfo(in), TvFormatError) << what;
        else
            EXPECT_THROW(info.DefineSymbolRecord(in, kCode, 0), TvFormatError) << what;
    }
    // Eleven continuation bytes and a final one make 84 bits, more than 64 bits can hold. The
    // number does end within the buffer, so its length is the reason for the refusal, not missing
    // input.
    TvBufferInput endless({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01});
    EXPECT_THROW(TvRead::ULeb(endless), TvFormatError);
    EXPECT_THROW(info.EndBlock(kCode, 0), TvFormatError);  // no block open
}

TEST(TvVariableInfoOld, GroupsHoldMacrosAndSymbols) {
    LogBuilder builder;
    TvVariableInfoOld info(false, builder);
    info.BeginModule(0, true);
    TvBuffer group;
    // A macro is tag 78, a name with a one-byte length and a value with a two-byte length; BAR
    // further down has an empty value.
    TvPutByte(78, group);
    TvPutString8("FOO", group);
    TvPutString16("1+2", group);
    TvPutByte(0x33, group);  // skipped on its own
    // Tag 206 introduces a symbol record, which SymbolRecord builds without its tag.
    TvPutByte(206, group);
    const Bytes symbol = SymbolRecord(1, 0x40, 9, 0, {}, 1);
    group.insert(group.end(), symbol.begin(), symbol.end());
    TvPutByte(78, group);
    TvPutString8("BAR", group);
    TvPutString16("", group);
    TvBuffer record;
    // The length includes the two-byte group id that follows it, hence the 2.
    TvPut32(static_cast<std::uint32_t>(group.size() + 2), record);
    TvPut16(7, record);
    record.insert(record.end(), group.begin(), group.end());
    TvBufferInput in(record);
    info.StoreGroup(in);
    EXPECT_EQ(in.Remaining(), 0u);

    // The macros come back in stored order, with the byte 0x33 leaving no trace, and the symbol
    // between them arrives through the builder instead of the result.
    const auto macros = info.ExpandGroup(7);
    EXPECT_EQ(macros, (std::vector<std::pair<std::string, std::string>>{{"FOO", "1+2"}, {"BAR", ""}}));
    EXPECT_EQ(builder.log.back(), "asm n9 module 0 public 1 @1:64");
    // An unknown group id yields an empty list, not an error.
    EXPECT_TRUE(info.ExpandGroup(8).empty());
}

TEST(TvVariableInfoOld, SegmentsAndAssemblerModes) {
    LogBuilder builder;
    TvVariableInfoOld info(false, builder);
    info.BeginModule(0, true);
    // A two-byte segment count, then for each segment its type byte, four-byte flags, name,
    // two-byte range count and pairs of start and size.
    TvBuffer segments;
    TvPut16(2, segments);
    // CODE: two adjacent ranges, then a gap.
    TvPutByte(1, segments);
    TvPut32(0, segments);
    TvPutString8("CODE", segments);
    TvPut16(3, segments);
    for (std::uint32_t v : {0x100u, 0x10u, 0x110u, 0x20u, 0x200u, 0x8u}) TvPut32(v, segments);
    // A hidden segment (flags bit 1): ranges only.
    TvPutByte(1, segments);
    TvPut32(2, segments);
    TvPutString8("HIDDEN", segments);
    TvPut16(1, segments);
    for (std::uint32_t v : {0x300u, 0x4u}) TvPut32(v, segments);
    TvBufferInput in(segments);
    info.SegmentInfo(in);
    // The size spans from the first start to the last end, gap included: 0x208 - 0x100 is 264.
    // This being the last entry also shows that HIDDEN was not reported.
    EXPECT_EQ(builder.log.back(), "segment CODE @1:256 size 264");
    // Three ranges of CODE and one of HIDDEN; the adjacent pair is not merged in this count.
    EXPECT_EQ(info.SegmentRangeCount(), 4u);

    struct Mode { std::uint8_t byte; std::uint32_t at; };
    for (const Mode& m : {Mode{5, 0x100}, Mode{6, 0x118}, Mode{42, 0x200}}) {
        TvBufferInput mode({m.byte});
        info.AsmModeChange(mode, kCode, m.at);
    }
    info.FinishFile();
    // Mode 0 is entered where a contiguous stretch ends: 0x130, 0x208 and 0x304. The first two
    // ranges meet at 0x110, so no entry appears there. Mode byte 5 is stored as 9, 6 as 5 and 42
    // as 0.
    EXPECT_EQ(builder.log.back(), "complete 1:256=9 1:280=5 1:304=0 1:512=0 1:520=0 1:772=0");
    // A lookup takes the nearest entry at or below the address, here the one at 0x100. Addresses
    // before the first entry or in another space give 0.
    EXPECT_EQ(info.AsmModeAt(Code(0x105)), 9);
    EXPECT_EQ(info.AsmModeAt(Code(0x130)), 0);
    EXPECT_EQ(info.AsmModeAt(Code(0x50)), 0);
    EXPECT_EQ(info.AsmModeAt(TvVariableInfoOld::Address(2, 0x105)), 0);
}

}  // namespace

namespace {

// Arbitrary bytes given to every record operation end in TvFormatError or succeed; they never
// crash, hang or allocate what the file does not hold. Mutations of well-formed records reach
// deeper than plain noise.
TEST(TvVariableInfoOld, ArbitraryInputOnlyEverFailsAsMalformed) {
    // The fixed seed gives the same sequence on each run, so a failing round can be reproduced.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after very short
        // periods.
        return static_cast<std::uint8_t>(seed >> 16);
    };
    const Bytes seeds[] = {
        Concat({SymbolRecord(1, 0x100, 5, 2, {{1, 4, 7, 0, 0, 2}}, 1), Bytes{176, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0,
                                                                                196, 0, 0, 0, 1, 216, 3, 1, 2, 2},
                Attributes(0x24, {0xF0}), Bytes{215, 4, 1, 2, 3, 4}}),
        Concat({SymbolRecord(22, 0xFFFF, 7, 1), Bytes{215, 2, 1, 1}}),
        {0, 2, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x10, 0, 0, 0, 0x10},
    };
    // Keeps the messages of the malformed rounds from being printed; their texts are not checked.
    ErrorCapture errors;
    // Seed, operation and number format follow the round modulo 3, 5 and 2. These have no common
    // factor, so the 30 combinations all occur in 30 consecutive rounds and 100 times in 3000.
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = seeds[round % 3];
        const int mutations = 1 + next() % 6;
        for (int m = 0; m < mutations; ++m) {
            // An empty buffer would make the modulo below divide by zero. The shortest seed has 17
            // bytes and at most six can be erased, so this matters only if shorter seeds are
            // added.
            if (bytes.empty()) break;
            const std::size_t at = next() % bytes.size();
            switch (next() % 3) {
                case 0: bytes[at] = next(); break;
                case 1: bytes.erase(bytes.begin() + at); break;
                default: bytes.insert(bytes.begin() + at, next()); break;
            }
        }
        // A new builder and info for each round keep the state left by a failed record out of the
        // next one.
        LogBuilder builder;
        TvVariableInfoOld info(round % 2 == 0, builder);
        info.BeginModule(0, true);
        try {
            TvBufferInput a(bytes);
            switch (round % 5) {
                case 0: info.DefineSymbolRecord(a, kCode, 0); break;
                case 1: info.SegmentInfo(a); break;
                case 2: info.StoreGroup(a); info.ExpandGroup(0); break;
                // The block id and the symbol come from the same bytes, so a mutation early in the
                // input shifts both.
                case 3: info.BeginBlock(a, kCode, 0); info.DefineSymbolRecord(a, kCode, 4); info.EndBlock(kCode, 8); break;
                default: info.AsmModeChange(a, kCode, 0); break;
            }
            // Symbols stored inside a block are replayed only here, so FinishFile belongs inside
            // the try as well.
            info.FinishFile();
        } catch (const TvFormatError&) {
        }
    }
}

}  // namespace
