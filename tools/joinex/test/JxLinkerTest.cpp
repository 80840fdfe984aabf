/*
 * Checks three stages of the link tool on data built in memory: linking modules into segment
 * contents, reading object files from raw bytes, and writing hex images. The linker tests put
 * together Module values with the small helpers at the top and pass them to LinkModules, which
 * returns the diagnostic lines, the bytes of CODE and the linker itself for further queries. The
 * reader tests write records byte by byte, frame them with ModuleBytes, and compare either the
 * parsed fields or the start of the refusal's message. LinkModules keeps its options and
 * diagnostics in static storage that each call overwrites, so a result's linker is queried before
 * the next link starts.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ToolUtil/tavroformat/TvPut.h"
#include "tools/joinex/JxHexWriter.h"
#include "tools/joinex/JxLinker.h"
#include "tools/joinex/JxObjectReader.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"

namespace joinex {
namespace {

// Builds one step of a stack program for segment 0, the only segment of a module from CodeModule.
// What a and b mean depends on the code: a constant for t_push_abs, a shift count for t_lsl, a
// segment and an offset for t_push_rel, the two bounds for t_check.
Element Op(std::uint8_t code, std::uint32_t a = 0, std::uint32_t b = 0, std::string text = {}) {
    Element e;
    e.kind = Element::Kind::Operator;
    e.code = code;
    e.segment = 0;
    e.a = a;
    e.b = b;
    e.text = std::move(text);
    return e;
}

// Ends an expression: the value on the stack goes into width bytes at offset of segment 0. The
// width must fit the size given to CodeModule, as in a store of 4 bytes at 0 in a module of 4
// bytes.
Element StoreAt(std::uint32_t offset, std::uint8_t width) {
    Element e;
    e.kind = Element::Kind::Store;
    e.segment = 0;
    e.offset = offset;
    e.width = width;
    return e;
}

// A program module with one CODE segment of `size` bytes and the given program.
Module CodeModule(const std::string& name, std::uint32_t size, std::vector<Element> program) {
    // The file name is derived from the module name, which is why the expected messages below read
    // "m (m.r18)" or "lib (lib.r18)".
    Module m;
    m.name = name;
    m.file = name + ".r18";
    SegmentDecl code;
    code.name = "CODE";
    code.typeCode = 1;
    code.size = size;
    m.segments.push_back(code);
    m.program = std::move(program);
    return m;
}

// Defines a name at an offset within the module, not at a final address; the linker adds the place
// where the module's part ends up. Passing kWeakPublic as the kind gives a definition that may
// stand beside an ordinary one.
Symbol Public(const std::string& name, std::uint32_t offset, std::uint8_t kind = SymbolKind::kPublicRelocatable) {
    Symbol s;
    s.kind = kind;
    s.name = name;
    s.value = offset;
    return s;
}

// Adds a reference to a name defined elsewhere. Two index tables must agree: the symbol's segment
// field holds its position in externals, and externals holds its position in symbols. Both sizes
// are therefore read before the matching push_back. The first external of a module gets number 0,
// which is the operand t_push_ext uses.
void External(Module& m, const std::string& name) {
    Symbol s;
    s.kind = SymbolKind::kExternal;
    s.name = name;
    s.segment = static_cast<std::uint32_t>(m.externals.size());
    m.externals.push_back(static_cast<std::uint32_t>(m.symbols.size()));
    m.symbols.push_back(s);
}

// Owns the linker, so a test can still ask for segments, linked modules or the image after
// LinkModules has returned. The code member stays empty when no linked segment is named CODE.
struct Result {
    std::vector<std::string> lines;
    Bytes code;
    std::unique_ptr<Linker> linker;
};

// Takes the modules by value because AddModules receives them by move; a test that needs a module
// again pushes a copy into its vector. Options without placements get a single one that puts CODE
// at 0x100 to 0x1FF, and the expected addresses in most link tests count from that start.
Result LinkModules(std::vector<Module> modules, Options options = Options{}) {
    if (options.placements.empty()) {
        Placement p;
        p.typeCode = 1;
        p.segments = {{"CODE", ""}};
        p.ranges = {{0x100, 0x1FF}};
        options.placements.push_back(p);
    }
    // Static, so that the options the linker was built with still exist while the caller queries
    // the returned linker.
    static Options kept;
    kept = options;
    Result result;
    // The diagnostics callback captures nothing and reaches the lines through this static pointer,
    // which every call aims at its own result before linking begins.
    static std::vector<std::string>* sink;
    sink = &result.lines;
    static Diagnostics diag([](char, int, const std::string& line) {});
    // Replaces the diagnostics of the previous call, so that no state gathered there can reach
    // this link.
    diag = Diagnostics([](char, int, const std::string& line) { sink->push_back(line); });
    result.linker = std::make_unique<Linker>(kept, diag);
    result.linker->AddModules(std::move(modules));
    result.linker->Link();
    for (const LinkedSegment& s : result.linker->Segments())
        if (s.name == "CODE") result.code = s.content;
    return result;
}

// Runs an expression through a whole link: the result is stored in the four bytes of a module's
// CODE and read back with the high byte first, the order in which the linker stores it. Any
// diagnostic line makes the expectation fail; lines.front() is evaluated only in that case, so the
// empty list of a good link is never dereferenced.
std::uint32_t Evaluate(std::vector<Element> ops) {
    ops.push_back(StoreAt(0, 4));
    std::vector<Module> modules;
    modules.push_back(CodeModule("m", 4, std::move(ops)));
    const Result r = LinkModules(std::move(modules));
    EXPECT_TRUE(r.lines.empty()) << r.lines.front();
    return (std::uint32_t{r.code[0]} << 24) | (std::uint32_t{r.code[1]} << 16) | (std::uint32_t{r.code[2]} << 8) | r.code[3];
}

TEST(JxLinker, EveryExpressionOperator) {
    using namespace tavro;
    // Shorthand for pushing a constant. Negative operands are written in two's complement, so
    // 0xFFFFFFF9 stands for -7.
    auto k = [](std::uint32_t v) { return Op(t_push_abs, v); };
    struct Case {
        std::vector<Element> ops;
        std::uint32_t value;
    };
    // The operand pushed first is the left one: 7 then 9 under t_minus gives 7 - 9 = -2, or
    // 0xFFFFFFFE. The pair 0xFFFFFFFF and 1 separates signed from unsigned comparison: t_GT sees
    // -1 > 1 and yields 0, while t_UGT yields 1. t_lsl and t_lsr carry their count in the element,
    // t_SHL and t_SHR take it from the stack, and a count of 40 shifts everything out. The address
    // cases rest on a part of 4 bytes at 0x100, so t_push_sfe gives 0x104, one past its last byte.
    const Case cases[] = {
        {{k(7), k(5), Op(t_plus)}, 12},
        {{k(7), k(9), Op(t_minus)}, 0xFFFFFFFE},
        {{k(6), k(7), Op(t_mul)}, 42},
        {{k(0xFFFFFFF9), k(2), Op(t_div)}, 0xFFFFFFFD},  // -7 / 2 truncates toward zero
        {{k(0xFFFFFFF9), k(2), Op(t_mod)}, 0xFFFFFFFF},
        {{k(0xF0), k(0x3C), Op(t_and)}, 0x30},
        {{k(0xF0), k(0x0F), Op(t_ior)}, 0xFF},
        {{k(0xFF), k(0x0F), Op(t_xor)}, 0xF0},
        {{k(5), Op(t_neg)}, 0xFFFFFFFB},
        {{k(0), Op(t_not)}, 1},
        {{k(3), Op(t_lsl, 4)}, 0x30},
        {{k(0x80000000), Op(t_lsr, 31)}, 1},
        {{k(1), k(2), Op(t_swap), Op(t_minus)}, 1},
        {{k(21), Op(t_copy), Op(t_plus)}, 42},
        {{k(0xFFFFFFFF), k(1), Op(t_GT)}, 0},
        {{k(0xFFFFFFFF), k(1), Op(t_UGT)}, 1},
        {{k(1), k(1), Op(t_GE)}, 1},
        {{k(0xFFFFFFFF), k(1), Op(t_LT)}, 1},
        {{k(0xFFFFFFFF), k(1), Op(t_ULT)}, 0},
        {{k(2), k(1), Op(t_LE)}, 0},
        {{k(4), k(4), Op(t_EQ)}, 1},
        {{k(4), k(4), Op(t_NE)}, 0},
        {{k(0), Op(t_BNOT)}, 0xFFFFFFFF},
        {{k(2), k(0), Op(t_LAND)}, 0},
        {{k(2), k(0), Op(t_LOR)}, 1},
        {{k(2), k(3), Op(t_LXOR)}, 0},
        {{k(0x123456), Op(t_get_byte, 2)}, 0x12},
        {{k(0x12345678), Op(t_LWRD)}, 0x5678},
        {{k(0x12345678), Op(t_HWRD)}, 0x1234},
        {{k(0x100), k(4), Op(t_SHR)}, 0x10},
        {{k(1), k(40), Op(t_SHL)}, 0},
        {{k(9), k(8), Op(t_delete_tos)}, 9},
        {{Op(t_push_rel, 0, 2)}, 0x102},
        {{Op(t_push_sfb, 0), k(0), Op(t_plus)}, 0x100},
        {{Op(t_push_sfe, 0), k(0), Op(t_plus)}, 0x104},
        {{Op(t_push_pcr, 3)}, 0x103},
        // The little-endian store of a 2-byte value as the encoder writes it.
        {{k(0x1234), Op(t_copy), Op(t_lsl, 8), Op(t_swap), Op(t_lsr, 8), Op(t_ior)}, 0x123412},
    };
    // The failure text names the index of the case, found by subtracting the array's start from
    // the address of the element.
    for (const Case& c : cases) EXPECT_EQ(Evaluate(c.ops), c.value) << "case " << (&c - cases);
}

TEST(JxLinker, RangeChecksAndTheirModes) {
    using namespace tavro;
    // Pushes 0x1FF, which is one bit too wide for the single byte stored, and checks it against 0
    // to 0xFF. The text given to t_stack_error before the check is what the message quotes after
    // the address.
    auto program = [] {
        return std::vector<Element>{Op(t_push_abs, 0x1FF), Op(t_stack_error, 0, 0, "Value out of range"),
                                    Op(t_check, 0, 0xFF), Op(t_stack_error), StoreAt(0, 1)};
    };
    {
        std::vector<Module> modules;
        modules.push_back(CodeModule("m", 1, program()));
        const Result r = LinkModules(std::move(modules));
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0], "Error[e15]: Range error in module m (m.r18), segment CODE at address 0x100: Value out of "
                              "range (value 0x1FF, allowed 0x0 to 0xFF)");
    }
    Options warn;
    // With warnings the link goes on after the failed check: the store keeps the low byte, so
    // 0x1FF becomes 0xFF in the code.
    warn.rangeChecks = RangeChecks::Warnings;
    std::vector<Module> modules;
    modules.push_back(CodeModule("m", 1, program()));
    const Result r = LinkModules(std::move(modules), warn);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].rfind("Warning[w101]: Range error", 0), 0u);
    EXPECT_EQ(r.code[0], 0xFF);
    // Signed bounds on the stack: -1 lies within -128 to 127.
    EXPECT_EQ(Evaluate({Op(t_push_abs, 0xFFFFFFFF), Op(t_push_abs, 127), Op(t_push_abs, 0xFFFFFF80), Op(t_check2)}),
              0xFFFFFFFFu);
}

TEST(JxLinker, SymbolsLibrariesAndTheirErrors) {
    // The two bytes at offset 0 receive the address of the module's external number 0, which is
    // helper once External has run.
    Module main = CodeModule("main", 2, {Op(tavro::t_push_ext, 0), StoreAt(0, 2)});
    External(main, "helper");
    Module lib = CodeModule("lib", 3, {});
    // A library module is linked only if something refers to one of its publics. lib supplies
    // helper and is taken; unused offers only a name nobody asks for and is left out, so Linked()
    // lists the indexes 0 and 1 but not 2.
    lib.isLibrary = true;
    lib.symbols.push_back(Public("helper", 1));
    Module unused = CodeModule("unused", 5, {});
    unused.isLibrary = true;
    unused.symbols.push_back(Public("other", 0));
    std::vector<Module> modules;
    // These are copies, because main and lib serve again in the failing link further down.
    modules.push_back(main);
    modules.push_back(lib);
    modules.push_back(unused);
    const Result r = LinkModules(std::move(modules));
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.linker->Linked(), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(r.code[0], 0x01);
    EXPECT_EQ(r.code[1], 0x03);  // helper at 0x102 + 1

    Module dup = CodeModule("dup", 1, {});
    dup.symbols.push_back(Public("helper", 0));
    Module weak = CodeModule("weak", 1, {});
    // The weak definition of helper comes before the two ordinary ones and still appears in no
    // message: the duplicate is reported between lib and dup.
    weak.symbols.push_back(Public("helper", 0, SymbolKind::kWeakPublic));
    // As a program module lib is linked whether or not it is needed, so its helper meets the one
    // in dup.
    lib.isLibrary = false;
    Module rt1 = CodeModule("rt1", 0, {});
    // The value "*" agrees with any other, so __model raises nothing against "small", while __core
    // differs between "sam8" and "sam8x" and is reported.
    rt1.runtime = {{"__core", "sam8"}, {"__model", "*"}};
    Module rt2 = CodeModule("rt2", 0, {});
    rt2.runtime = {{"__core", "sam8x"}, {"__model", "small"}};
    std::vector<Module> bad;
    bad.push_back(main);
    bad.push_back(weak);
    bad.push_back(lib);
    bad.push_back(dup);
    bad.push_back(rt1);
    bad.push_back(rt2);
    Module undefinedUser = CodeModule("user", 0, {});
    External(undefinedUser, "nowhere");
    bad.push_back(undefinedUser);
    const Result e = LinkModules(std::move(bad));
    // The whole list is compared, so the order counts as well: the runtime attribute conflict
    // first, then the duplicate, then the undefined name, although the modules causing them were
    // added in a different order.
    EXPECT_EQ(e.lines, (std::vector<std::string>{
                           "Error[e16]: Runtime model attribute \"__core\" is \"sam8\" in rt1 (rt1.r18) and \"sam8x\" in rt2 (rt2.r18)",
                           "Error[e10]: Duplicate definitions of \"helper\" in lib (lib.r18) and dup (dup.r18)",
                           "Error[e11]: Undefined external \"nowhere\" referred to in user (user.r18)"}));
}

// A function nobody calls is left out with its part, and so is what only it calls: the linker
// must not ask for the definition of an external that only a left-out part refers to.
TEST(JxLinker, AnExternalOnlyALeftOutPartRefersToIsNotNeeded) {
    // Builds a module with two CODE parts: part 0 has an empty program, and part 1 holds the only
    // reference to callee. The noRoot mark lets the linker drop part 1 when nothing refers to it.
    auto withUnusedCaller = [](const std::string& callee) {
        Module m = CodeModule("one", 2, {});
        SegmentDecl unused;
        unused.name = "CODE";
        unused.typeCode = 1;
        unused.size = 2;
        unused.noRoot = true;
        m.segments.push_back(unused);
        External(m, callee);
        Element push = Op(tavro::t_push_ext, 0);
        // Op and StoreAt aim at segment 0. Both elements have to be moved to part 1, or the
        // reference would belong to the part that is linked anyway and the external would be
        // needed.
        push.segment = 1;
        Element store = StoreAt(0, 2);
        store.segment = 1;
        m.program = {push, store};
        return m;
    };
    std::vector<Module> modules;
    modules.push_back(withUnusedCaller("h"));
    EXPECT_TRUE(LinkModules(std::move(modules)).lines.empty());

    // Referred to from a linked part, the same external is still undefined.
    Module linkedCaller = withUnusedCaller("h");
    // Without the mark the part is linked even though nothing calls it, so its reference has to be
    // resolved.
    linkedCaller.segments[1].noRoot = false;
    std::vector<Module> needed;
    needed.push_back(linkedCaller);
    EXPECT_EQ(LinkModules(std::move(needed)).lines,
              (std::vector<std::string>{"Error[e11]: Undefined external \"h\" referred to in one (one.r18)"}));
}

TEST(JxLinker, PlacementOverflowOverlapAndTheStackFromTheTop) {
    Options options;
    Placement code;
    code.typeCode = 1;
    // The segments of a placement are laid out in the order listed, and the ranges are used one
    // after the other as they fill up.
    code.segments = {{"A", ""}, {"B", ""}};
    code.ranges = {{0x10, 0x13}, {0x20, 0x2F}};
    Placement stack;
    stack.typeCode = 2;
    // The second field asks for space by size, here through the symbol _SIZE defined as 0x20. No
    // module contributes a CSTACK, so its whole size comes from this reservation. Placed from the
    // top of 0x20 to 0xFF, it covers 0xE0 to 0xFF.
    stack.segments = {{"CSTACK", "_SIZE"}};
    stack.ranges = {{0x20, 0xFF}};
    stack.fromTop = true;
    options.placements = {code, stack};
    options.defines = {{"_SIZE", 0x20}};
    auto segment = [](const std::string& name, std::uint32_t size, std::uint8_t alignment) {
        Module m = CodeModule(name, size, {});
        m.segments[0].name = name;
        // The alignment is a power of two: 2 means a multiple of 4.
        m.segments[0].alignment = alignment;
        return m;
    };
    std::vector<Module> modules;
    modules.push_back(segment("A", 3, 0));
    // A takes 0x10 to 0x12. The next multiple of 4 is 0x14, past the first range's end at 0x13, so
    // B moves on to the start of the second range at 0x20.
    modules.push_back(segment("B", 4, 2));
    const Result r = LinkModules(std::move(modules), options);
    EXPECT_TRUE(r.lines.empty());
    std::map<std::string, std::uint32_t> at;
    for (const LinkedSegment& s : r.linker->Segments()) at[s.name] = s.address;
    EXPECT_EQ(at["A"], 0x10u);
    EXPECT_EQ(at["B"], 0x20u);  // aligned to 4, no room left in the first range
    EXPECT_EQ(at["CSTACK"], 0xE0u);

    std::vector<Module> big;
    // 0x20 bytes fit neither the first range of 4 bytes nor the second of 16.
    big.push_back(segment("A", 0x20, 0));
    Module fixed = segment("ABS", 2, 0);
    // An absolute segment keeps its own start and is not moved by the placement. ABS covers 0x11
    // and 0x12, in the middle of the first range.
    fixed.segments[0].absolute = true;
    fixed.segments[0].start = 0x11;
    big.push_back(segment("B", 1, 0));
    big.push_back(fixed);
    const Result e = LinkModules(std::move(big), options);
    ASSERT_EQ(e.lines.size(), 2u);
    EXPECT_EQ(e.lines[0], "Error[e12]: Segment A (size 0x20) does not fit in the rest of its address ranges, which end at 0x2F ()");
    // Only the beginning is compared, so this expectation does not fix which two segments the
    // overlap message names.
    EXPECT_EQ(e.lines[1].rfind("Error[e13]: Segments ", 0), 0u);
}

TEST(JxLinker, FillAndCheckSum) {
    Options options;
    Placement code;
    code.typeCode = 1;
    // The reservation here is a plain number instead of a symbol: two bytes for the check sum,
    // directly after CODE. The range of 8 bytes then leaves four for the fill byte.
    code.segments = {{"CODE", ""}, {"CHECKSUM", "2"}};
    code.ranges = {{0x100, 0x107}};
    options.placements = {code};
    options.fill = 0xEE;
    ChecksumSpec sum;
    sum.algorithm = "sum";
    options.checksum = sum;
    std::vector<Module> modules;
    modules.push_back(CodeModule("m", 2, {Op(tavro::t_push_abs, 0x0102), StoreAt(0, 2)}));
    const Result r = LinkModules(std::move(modules), options);
    ASSERT_TRUE(r.lines.empty()) << r.lines.front();
    // The last byte of the data record makes all its bytes add up to 0 modulo 256. The count,
    // address, type and data sum to 0x482, and 0x82 + 0x7E = 0x100.
    const std::string hex = WriteHexImage(r.linker->Image(), OutputFormat::IntelStandard, "", std::nullopt);
    // CODE 01 02 at 0100, the check sum at 0102 over every other byte (1 + 2 + 4 * 0xEE = 0x3BB),
    // the fill byte up to the end of the range.
    EXPECT_EQ(hex, ":08010000010203BBEEEEEEEE7E\n:00000001FF\n");
}

// The smallest module as the assembler frames it: begin, version, one segment with a byte,
// the end record and the check value.
Bytes ModuleBytes(const Bytes& records, std::uint8_t beginTag = tavro::t_beg_pgm, std::uint8_t version = 9) {
    // The version is written twice, in the begin record and in the t_version record, so a caller
    // that asks for version 10 gets a module that agrees with itself.
    Bytes m{beginTag, version, 2, 0, 17, 12, 126};
    TvPutString8("mod", m);
    m.insert(m.end(), {tavro::t_version, version, 1, 0, 0});
    m.insert(m.end(), records.begin(), records.end());
    m.push_back(tavro::t_end);
    // Goes in last, once the end record is in place. A change to the bytes after this point makes
    // the reader report a check sum error.
    TvPutCheckValue(0, m);
    return m;
}

TEST(JxObjectReader, ReadsAModuleAndRefusesDamage) {
    Bytes segment{tavro::t_seg, 0, 0, 0, 0x21};
    TvPutString8("CODE", segment);
    Bytes records = segment;
    // Moves to offset 0 of segment 0 and emits one byte. The segment's size of 1 expected below
    // results from this byte, not from a declared length.
    records.insert(records.end(), {tavro::t_org_rel1, 0, 0, 0, 0, 0, 0, tavro::t_abs_8, 0xFF});
    Bytes file = ModuleBytes(records);
    file.push_back(tavro::TvFileTag::kFileEnd);
    const std::vector<Module> modules = ReadObjectFile(file, "f.r18");
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].name, "mod");
    EXPECT_EQ(modules[0].segments[0].size, 1u);

    struct Case {
        Bytes bytes;
        const char* what;
    };
    // The last byte of the file is its end byte, so the one before it belongs to the check value.
    // Flipping a single bit there leaves every record readable and only the check wrong.
    Bytes badCheck = file;
    badCheck[badCheck.size() - 2] ^= 1;
    // Claims an entry of 0xFFFFFFF0 bytes with one byte present. A length this close to 2^32 also
    // catches a bounds check that adds in 32 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 and look
    // small.
    Bytes longName = ModuleBytes({tavro::t_scoped_name, 0xFF, 0xFF, 0xFF, 0xF0, 1});
    longName.push_back(tavro::TvFileTag::kFileEnd);
    Bytes unknown = ModuleBytes({250});
    unknown.push_back(tavro::TvFileTag::kFileEnd);
    // The two bytes after the tag are the segment index, high byte first, followed by four bytes
    // of offset. Index 3 has no t_seg record to refer to.
    Bytes undeclared = ModuleBytes({tavro::t_org_rel1, 0, 3, 0, 0, 0, 0});
    undeclared.push_back(tavro::TvFileTag::kFileEnd);
    // A block of four thousand million items of no size would keep the reader busy for nothing.
    Bytes emptyItems = records;
    emptyItems.insert(emptyItems.end(), {tavro::t_abs_block, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF});
    emptyItems = ModuleBytes(emptyItems);
    emptyItems.push_back(tavro::TvFileTag::kFileEnd);
    const Case cases[] = {
        {Bytes(file.begin(), file.end() - 1), "the file ends without its end byte"},
        {Bytes(file.begin(), file.begin() + 12), "the version record is longer than the bytes that remain"},
        {badCheck, "check sum error in module mod"},
        {longName, "a names-block entry is longer than the bytes that remain"},
        {unknown, "unknown record tag 250"},
        {undeclared, "segment index 3 is not declared"},
        {emptyItems, "a repeated block has an item size of 0"},
        {Bytes{}, "the file is empty"},
    };
    // Reaching ADD_FAILURE means that the damaged bytes were accepted. Messages are matched by
    // their beginning, so the reader may add further detail after the expected words.
    for (const Case& c : cases) {
        try {
            ReadObjectFile(c.bytes, "f.r18");
            ADD_FAILURE() << "read " << c.what;
        } catch (const TvFormatError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.what, 0), 0u) << e.what();
        }
    }
}

// The records of the compiler's modules that carry debug information: each is kept where the
// executable needs it, and each damage is refused with its reason.
TEST(JxObjectReader, CompilerDebugRecords) {
    // One names-block entry of ten bytes holding the name v. It comes first in the modules below
    // because the symbol records refer to it by index 0.
    const Bytes name{tavro::t_scoped_name, 0, 0, 0, 10, 1, 0, 0, 0, 1, 'v', 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes segment{tavro::t_seg, 0, 0, 0, 0x21};
    TvPutString8("CODE", segment);
    // A symbol record with one location, its index numbers two bytes wide, or LEB128 in version 10.
    auto symbolRecord = [](std::uint8_t kind, std::uint32_t value, bool leb, std::optional<std::uint8_t> location) {
        // The only difference between the two versions of the record: 0 and 6 take two bytes each
        // as fixed numbers but one byte each as LEB128.
        auto num = [leb](std::uint32_t n, Bytes& out) { leb ? TvPutULeb(n, out) : TvPut16(n, out); };
        Bytes rest{kind};
        num(0, rest);
        TvPut32(value, rest);
        TvPut32(0, rest);
        num(location ? 6 : 0, rest);
        // The count of locations that follow. It has to match the optional part below, or the
        // reader would take the wrong bytes for a location.
        TvPut16(location ? 1 : 0, rest);
        if (location) {
            num(0, rest);
            TvPut32(0, rest);
            rest.push_back(*location);
            num(6, rest);
            TvPut32(0, rest);
        }
        rest.push_back(0);
        // The body is built first because its length in bytes stands in front of it.
        Bytes out{tavro::t_symbol_def2};
        TvPut32(static_cast<std::uint32_t>(rest.size()), out);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    // A variable of kind 7 in register list 0 from offset 0 of CODE.
    const Bytes variable = symbolRecord(7, 0, false, tavro::TvSymbolKind::kRegister);
    // Two bytes follow the length. As the first list in its module this is list 0, the one the
    // variable's location names, so leaving it out is one of the refused cases below.
    const Bytes list{tavro::t_resource_tuple, 2, 0x02, 0x05};
    // Starts at offset 4 instead of 0, which lets the expectations tell an offset in the segment
    // from an offset in the part.
    const Bytes part{tavro::t_org_rel1, 0, 0, 0, 0, 0, 4};
    const Bytes block{tavro::t_count, 0, 0, 0, 1, tavro::t_block_begin3, 0, 0, 0, 0,
                      tavro::t_source_range1, 4, 1, 0, 1, 0};
    // None of these records adds to the four debug entries expected below. They still have to be
    // read at their exact lengths, or the bytes after them would be taken for the wrong records.
    const Bytes engine{tavro::t_push_ifn, 0, 1, tavro::t_push_prm_arg_bl1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                       tavro::t_umacro_def, 2, 'a', 'b', tavro::t_umacro_ref, 0};
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The order matters: the names, the segment and the register list come before the symbol that
    // refers to them, and the symbol stands between the block's begin and end, which is what sets
    // inBlock. The one byte emitted in the block moves the position from 4 to 5.
    Bytes good = ModuleBytes(join({{tavro::t_source_line_sequence, 2, 0, 0}, name, segment, list, part, block,
                                   variable, {tavro::t_abs_8, 0xAA, tavro::t_block_end},
                                   {tavro::t_statement_info, 3, 1, 0, 1}, engine}));
    good.push_back(tavro::TvFileTag::kFileEnd);
    const std::vector<Module> modules = ReadObjectFile(good, "f.r18");
    ASSERT_EQ(modules.size(), 1u);
    const Module& m = modules[0];
    // The line sequence and the register list are kept without the tag and the length byte in
    // front of them.
    EXPECT_EQ(m.lineSequence, (Bytes{0, 0}));
    EXPECT_EQ(m.registerLists, (std::vector<Bytes>{{0x02, 0x05}}));
    ASSERT_EQ(m.symbols.size(), 1u);
    EXPECT_TRUE(m.symbols[0].inBlock);
    EXPECT_EQ(m.symbols[0].locations.size(), 1u);
    // Block begin with its range at the part's start (offset 4), the symbol, the block end after
    // the byte, and the statement information at the part's start.
    ASSERT_EQ(m.debug.size(), 4u);
    EXPECT_EQ(m.debug[0].kind, PlacedDebug::Kind::BlockBegin);
    EXPECT_EQ(m.debug[0].body, (Bytes{1, 0, 1, 0}));
    EXPECT_EQ(m.debug[0].offset, 4u);
    EXPECT_EQ(m.debug[1].kind, PlacedDebug::Kind::Symbol);
    EXPECT_EQ(m.debug[2].kind, PlacedDebug::Kind::BlockEnd);
    EXPECT_EQ(m.debug[2].offset, 5u);
    EXPECT_EQ(m.debug[3].kind, PlacedDebug::Kind::Statements);
    EXPECT_EQ(m.debug[3].offset, 4u);

    const Bytes multiWeak = symbolRecord(SymbolKind::kMultiWeakPublic, 2, false, std::nullopt);
    struct Case {
        Bytes records;
        std::uint8_t version;
        const char* what;
    };
    // Each entry breaks one rule. The first leaves out t_block_end, the second the register list;
    // the source range claims five bytes where its four positions take one each; and the block's
    // symbols claim 0x100 bytes in a module far shorter than that.
    const Case cases[] = {
        {join({name, segment, part, block}), 9, "module mod ends inside a block"},
        {join({name, segment, variable}), 9, "a location of v names register list 0, which is not declared"},
        {join({name, segment, multiWeak}), 9, "multi-weak symbol v in a module of format version 9"},
        {join({{tavro::t_source_range1, 5, 1, 0, 1, 0, 7}}), 9, "a source range has bytes after its four positions"},
        {join({{tavro::t_count, 0, 0, 1, 0}}), 9, "a block's symbols runs past the end of the module"},
        {join({{tavro::t_resource_tuple, 0}}), 9, "an empty register list"},
        {join({{tavro::t_source_line_sequence, 9, 0}}), 9, "a source-line sequence is longer than the bytes that remain"},
        // A statement program cut inside its header, a register list cut inside its names index.
        {join({{tavro::t_statement_info, 3, 2, 0, 0x80}}), 9, "a debug record ends inside a field in module mod"},
        {join({{tavro::t_resource_tuple, 1, 0x00}}), 9, "a debug record ends inside a field in module mod"},
    };
    for (const Case& c : cases) {
        Bytes file = ModuleBytes(c.records, tavro::t_beg_pgm, c.version);
        file.push_back(tavro::TvFileTag::kFileEnd);
        try {
            ReadObjectFile(file, "f.r18");
            ADD_FAILURE() << "read " << c.what;
        } catch (const TvFormatError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.what, 0), 0u) << e.what();
        }
    }
    // In a version-10 module the multi-weak symbol is read (index numbers are LEB128 there).
    const Bytes multiWeak10 = symbolRecord(SymbolKind::kMultiWeakPublic, 2, true, std::nullopt);
    // One zero fewer than in the version 9 record, since the segment index 0 takes a single byte
    // here instead of two.
    Bytes seg10{tavro::t_seg, 0, 0, 0x21};
    TvPutString8("CODE", seg10);
    Bytes file = ModuleBytes(join({name, seg10, multiWeak10}), tavro::t_beg_pgm, 10);
    file.push_back(tavro::TvFileTag::kFileEnd);
    const std::vector<Module> v10 = ReadObjectFile(file, "f.r18");
    ASSERT_EQ(v10[0].symbols.size(), 1u);
    EXPECT_TRUE(v10[0].symbols[0].IsWeak());
    EXPECT_EQ(v10[0].symbols[0].value, 2u);
}

TEST(JxHexWriter, IntelAndMotorolaRecords) {
    // The chunks start with their type code, followed by the address and the bytes. The one of
    // type 2 appears in none of the expected output, so only type 1 is written.
    const std::vector<Chunk> image = {{1, 0x0100, {0x01, 0x02}}, {2, 0x20, {9}}, {1, 0x10000, {0xAA}}};
    // The chunk at 0x10000 lies beyond 16-bit addresses, so a type 02 record comes first with the
    // paragraph 0x1000, and 0x1000 * 16 = 0x10000. The entry address 0x100 becomes the type 03
    // start record.
    EXPECT_EQ(WriteHexImage(image, OutputFormat::IntelExtended, "", 0x100),
              ":020100000102FA\n:020000021000EC\n:01000000AA55\n:0400000300000100F8\n:00000001FF\n");
    // The S1 count covers address, data and check byte: 2 + 2 + 1 = 5. The check byte is the
    // complement of the sum, 05 + 01 + 00 + 01 + 02 = 09, giving F6. Without an entry address the
    // S9 record holds 0.
    EXPECT_EQ(WriteHexImage({image[0]}, OutputFormat::MotorolaS19, "", std::nullopt),
              "S0030000FC\nS10501000102F6\nS9030000FC\n");
}

}  // namespace
}  // namespace joinex
