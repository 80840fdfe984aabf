// Expressions on a program built by the installed gcc, read through the ELF model from a small
// target: gdb, reading the same file without running it, evaluates each expression too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "ToolUtil/ssvalue/SsFloatType.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsPlainPointerType.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/expr/DeCOperators.h"
#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeNameOps.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/expr/DuValueTypes.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/typemodel/PaType.h"
#include "debugger/procdesc/TdTargetTypes.h"

namespace {

namespace fs = std::filesystem;
// The one zone used here: code and data both map to it, and MakePointerValue rejects a location in
// another zone.
constexpr std::uint32_t kMemory = 1;

// The initial values matter to the tests. The gdb comparison follows a changed value by itself,
// since gdb reads the same file, but the assignment and lookup tests spell out numbers taken from
// here, such as 5 and 200 in flags, 3 in table[2] and 'y' (121) in spare. _start stands in place
// of main and loops because it has no caller to return to.
const char* const kProgram = R"(struct bits { unsigned low : 3; int mid : 5; unsigned high : 8; };
struct inner { short x; char tag; };
struct big { int a; char name[12]; long long wide; short s[3]; struct inner in; };
union mix { int i; unsigned char b[4]; };
enum color { RED, GREEN = 5, BLUE };
typedef unsigned int word;
int counter = 5;
char letter = 'q';
short table[6] = {1, -2, 3, -4, 5, -6};
struct inner spare = {-1, 'y'};
struct big record = {7, "hello", 0x1122334455667788LL, {9, -10, 11}, {300, 'z'}};
union mix both = {0x01020304};
enum color shade = BLUE;
int *where = &counter;
struct big *far = &record;
struct bits flags = {5, -3, 200};
word size = 4096;
unsigned char bytes[3] = {250, 7, 128};
signed char small = -3;
unsigned short half = 65000;
long count = -8;
unsigned long total = 4000000000UL;
long long huge = -5000000000LL;
unsigned long long uhuge = 18000000000000000000ULL;

void _start(void)
{
    for (;;)
        ;
}
)";

// The i386 as the processor descriptor would describe it: little-endian value images (the
// target's own bytes), 32-bit int, long and pointers, 64-bit long long, C's conversions.
struct I386 {
    // int (i32a, u32a) and long (i32b, u32b) have the same width but are separate objects, so each
    // type code keeps its own identity.
    SsIntegralType i8{8, true}, u8{8, false}, i16{16, true}, u16{16, false}, i32a{32, true}, u32a{32, false},
        i32b{32, true}, u32b{32, false}, i64{64, true}, u64{64, false}, bool8{8, false};
    SsFloatType f32{32, 8}, f64{64, 11};
    SsPlainPointerType pointer{32, &i32a, false};

    // Maps a basic type code to its type object. Codes 1 and 2 share the signed 8-bit type and 13
    // and 14 the 64-bit float; a code without a case, 16 for one, becomes int, which agrees with
    // Promoted.
    const SsAbstractType* Basic(std::int32_t code) const {
        switch (code) {
            case 1: case 2: return &i8;
            case 3: return &u8;
            case 4: return &i16;
            case 5: return &u16;
            case 6: return &i32a;
            case 7: return &u32a;
            case 8: return &i32b;
            case 9: return &u32b;
            case 10: return &i64;
            case 11: return &u64;
            case 12: return &f32;
            case 13: case 14: return &f64;
            case 15: return &bool8;
            default: return &i32a;
        }
    }
};

// Built on first use and kept until the process ends, so handles made from these objects stay
// valid from one test to the next.
const I386& Types() {
    static const I386 types;
    return types;
}
// The descriptor's handle is just the type object's address in disguise. It must go back through
// Type() before use, and dropping const is harmless because Type() restores it.
DbTargetType* Handle(const SsAbstractType* t) { return reinterpret_cast<DbTargetType*>(const_cast<SsAbstractType*>(t)); }
const SsAbstractType* Type(DbTargetType* t) { return reinterpret_cast<const SsAbstractType*>(t); }
// Rounds bits up to whole bytes: 8 bits give 7 / 8 + 1 = 1 and 32 give 31 / 8 + 1 = 4. The bit
// count must not be zero, as the unsigned subtraction would wrap.
std::uint32_t ImageBytes(DbTargetType* t) { return (Type(t)->BitCount() - 1u) / 8u + 1u; }

// C's usual arithmetic conversions with 32-bit int and long.
std::int32_t Promoted(std::int32_t code) { return (code >= 1 && code <= 5) || code == 15 || code == 16 ? 6 : code; }
std::int32_t Common(std::int32_t kind, std::int32_t left, std::int32_t right) {
    // For these two kinds the left operand alone decides the result and the right one is ignored.
    if (kind == 5 || kind == 6) return Promoted(left);
    // Tried from the highest code down, so a mix of 12 and 14 gives 14.
    for (std::int32_t c : {14, 13, 12})
        if (left == c || right == c) return c;
    // From here on both sides are at least int. Unsigned short promotes to signed int, since a
    // 32-bit int holds all its values.
    const std::int32_t a = Promoted(left), b = Promoted(right);
    if (a == 11 || b == 11) return 11;
    // Comes before the test for 9 because a 64-bit signed type holds every 32-bit unsigned value:
    // 10 with 9 stays 10.
    if (a == 10 || b == 10) return 10;
    if (a == 9 || b == 9) return 9;
    // long with unsigned int (8 with 7) gives unsigned long: at equal width, long cannot hold the
    // upper half of unsigned int. long with int stays long.
    if (a == 8 || b == 8) return (a == 7 || b == 7) ? 9 : 8;
    if (a == 7 || b == 7) return 7;
    return 6;
}

// Takes the descriptor's standard slots first and then replaces the ones where the i386 differs,
// so the replacements have to follow the fill. The lambdas capture nothing and reach the types
// through Types().
void FillI386(DbProcFunctions_1& table) {
    TdFillTypeSlots(table);
    table.GetBasicType = [](std::int32_t code) { return Handle(Types().Basic(code)); };
    table.GetPointerType = [](std::uint32_t) { return Handle(&Types().pointer); };
    // The type classes read images with the most significant byte first, so the target's bytes are
    // turned round in a scratch buffer: 05 00 00 00 is handed on as 00 00 00 05. The buffer holds
    // 32 bytes; the widest type here needs 8.
    table.TypeFromBytes = [](DbTargetType* t, SsWord* v, const std::uint8_t* bytes) {
        std::uint8_t reversed[32] = {};
        std::reverse_copy(bytes, bytes + ImageBytes(t), reversed);
        Type(t)->FromBytes(v, reversed);
    };
    // The inverse of TypeFromBytes, reversing in place; out must have room for the type's whole
    // image.
    table.TypeToBytes = [](DbTargetType* t, const SsWord* v, std::uint8_t* out) {
        Type(t)->ToBytes(v, out);
        std::reverse(out, out + ImageBytes(t));
    };
    // Writes the low 32 bits of the address, lowest byte first: 0x08049000 becomes 00 90 04 08. A
    // null location, another zone or a buffer under four bytes gives 0xffff and leaves the buffer
    // untouched.
    table.MakePointerValue = [](DbTargetType*, const DkLocationRecord* l, std::uint8_t* bytes, std::uint32_t size) {
        if (!l || l->zone != kMemory || size < 4) return std::uint32_t{0xffff};
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(l->address >> (8 * i));
        return std::uint32_t{0};
    };
    // The inverse of MakePointerValue. The top byte is widened before its shift: as an int, a
    // value of 0x80 or more shifted by 24 would reach the sign bit and spread into the upper half
    // of the 64-bit address.
    table.PointerValueToLocation = [](DbTargetType*, const std::uint8_t* bytes, DkLocationRecord* l) {
        *l = DkLocationRecord{kMemory, 0, std::uint64_t{bytes[0]} | bytes[1] << 8 | bytes[2] << 16 |
                                              std::uint64_t{bytes[3]} << 24};
        return std::uint32_t{0};
    };
    // Floating codes under kind 1 share one class; otherwise the promoted code itself serves as
    // the class, so char and short count as int.
    table.GetTypeSizeClass = [](std::int32_t kind, std::int32_t code) {
        if (kind == 1 && code >= 12 && code <= 14) return std::uint32_t{23};
        return static_cast<std::uint32_t>(Promoted(code));
    };
    table.GetConversionClass = [](std::int32_t kind, std::int32_t left, std::int32_t right) {
        return static_cast<std::uint32_t>(Common(kind, left, right));
    };
}

// Tree builders.
DeOperatorPtr N(const std::string& name) { return std::make_unique<DeIdentifierOp>(name); }
// A negative value goes in as signed decimal text, not as a negation node around a positive
// literal.
DeOperatorPtr I(std::int64_t value) { return std::make_unique<DeIntegerOp>(std::to_string(value), true); }
DeOperatorPtr Dot(DeOperatorPtr object, const std::string& member) {
    return std::make_unique<DeDotOp>(std::move(object), member);
}
DeOperatorPtr Arrow(DeOperatorPtr object, const std::string& member) {
    return std::make_unique<DeArrowOp>(std::move(object), member);
}
DeOperatorPtr At(DeOperatorPtr array, DeOperatorPtr index) {
    return std::make_unique<DeSubscriptOp>(std::move(array), std::move(index));
}
// Picks the node class that implements the operation; both operands move into the new node. An
// operation without a case becomes a comparison, which is how kDeLess and kDeEqual get there.
DeOperatorPtr Op(int operation, DeOperatorPtr left, DeOperatorPtr right) {
    switch (operation) {
        case kDeAdd: return std::make_unique<DeAddOp>(std::move(left), std::move(right));
        case kDeSub: return std::make_unique<DeSubOp>(std::move(left), std::move(right));
        case kDeMul: case kDeDiv: case kDeRem:
            return std::make_unique<DeArithOp>(operation, std::move(left), std::move(right));
        case kDeShl: case kDeShr: return std::make_unique<DeShiftOp>(operation, std::move(left), std::move(right));
        case kDeAnd: case kDeOr: case kDeXor:
            return std::make_unique<DeBitOp>(operation, std::move(left), std::move(right));
        case kDeAssign: return std::make_unique<DeAssignOp>(operation, std::move(left), std::move(right));
        default: return std::make_unique<DeCompareOp>(operation, std::move(left), std::move(right));
    }
}
// The code is numbered as in I386::Basic: 1 is char, 3 unsigned char, 10 long long.
DeOperatorPtr CastTo(int code, DeOperatorPtr operand) {
    return std::make_unique<DeCastOp>(std::make_unique<DeBasicTypeOp>(code), std::move(operand));
}
DeOperatorPtr Adr(DeOperatorPtr operand) { return std::make_unique<DeAdrOfOp>(std::move(operand)); }
DeOperatorPtr Deref(DeOperatorPtr operand) { return std::make_unique<DeDerefOp>(std::move(operand)); }

// Builds the program anew for each test and connects evaluator, ELF reader and fake target through
// process-wide hooks. Since those hooks point into the fixture, TearDown has to undo them before
// it is destroyed.
class ElfExpressionsGccTest : public testing::Test {
protected:
    // Order matters: the target's zones and kernel callbacks and the processor's types are in
    // place before the debug information is loaded, and the session starts after loading. A skip
    // returns from here at once, before any global state has changed.
    void SetUp() override {
        if (!gcc_test::Have("gcc") || !gcc_test::Have("gdb")) GTEST_SKIP() << "gcc or gdb is not installed";
        folder_ = std::make_unique<gcc_test::GccFolder>("expr-gcc", kProgram);
        if (!folder_->Build("prog", "-gdwarf-2 -O0")) GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
        // Set only after a successful build; TearDown takes an empty path to mean that there is
        // nothing to undo.
        prog_ = (*folder_ / "prog").string();
        // Static, so the rows outlive any pointer kept to them.
        static const DbMemInfoRow rows[] = {{"DATA", 3, 0, "data"}, {"CODE", 1, 0, "code"}, {}};
        target_.AddZone({kMemory, "MEM", 0, 0xFFFFFFFF, 8, false});
        target_.memoryTypeZone[1] = kMemory;
        target_.memoryTypeZone[3] = kMemory;
        target_.memInfo = {3, 1, rows};
        // The model asks the kernel for the value types of debug types: the evaluator's.
        target_.kernel.SymbolValueType = [](const dbginfo::PaType& type) -> const SsAbstractType* {
            return SsProxyTypeFor(DuSymbolValueType(type));
        };
        // Hands out the descriptor's own type, where SymbolValueType above wraps the same type in
        // its proxy.
        target_.kernel.TargetType = [](const dbginfo::PaType& type) { return DuSymbolValueType(type); };
        FillI386(processor_);
        SsBindProxyProcessor(&processor_);
        InitDebugInfo();
        InitContexts();
        // The reader must be installed before LoadDebugInfo, which is to read an ELF file; the
        // previous one is kept for TearDown.
        oldFactory_ = DuSetReaderFactory(&DuElfReader);
        std::ifstream file(prog_, std::ios::binary);
        ASSERT_EQ(LoadDebugInfo("prog", file, 0), 0);
        DeSetBasicTypeSource(nullptr);
        DeStartSession();
        DeSetApplicationLoaded(true);
        target_.pc = DcLocation(kMemory, Address("_start"));
    }
    // Ends the session before freeing the contexts and debug information it works on, and unbinds
    // the processor last. gtest also calls this after a skip in SetUp, hence the early return.
    void TearDown() override {
        if (!folder_ || prog_.empty()) return;
        DeEndSession();
        DeSetApplicationLoaded(false);
        DuSetReaderFactory(oldFactory_);
        FreeContexts();
        FreeDebugInfo();
        SsBindProxyProcessor(nullptr);
    }

    // nm prints lines like "0804c000 D counter". The leading space and the $ make grep match the
    // whole name, and stoul stops at the space after the hex digits. An unknown symbol gives 0.
    std::uint32_t Address(const std::string& symbol) {
        const std::string text = gcc_test::Output("nm " + prog_ + " | grep ' " + symbol + "$'");
        return text.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    }
    // gdb's `print/d` of each expression, from one run.
    std::map<std::string, std::string> Gdb(const std::vector<std::string>& expressions) {
        const std::string separator = "@@gdb@@";
        std::string line = "gdb -batch";
        // A separator is echoed before each answer, so the output can be cut up even where gdb
        // prints an error in place of a number. The shell's single quotes surround the expression,
        // which therefore must not contain one.
        for (const std::string& e : expressions) line += " -ex 'echo " + separator + "\\n' -ex 'print/d " + e + "'";
        const std::string text = gcc_test::Output(line + " " + prog_ + " 2>&1");
        std::map<std::string, std::string> answers;
        std::size_t at = text.find(separator);
        // Walks the answers in the order they were asked; each runs from its separator to the next
        // one, the last to the end of the output.
        for (const std::string& e : expressions) {
            if (at == std::string::npos) break;
            const std::size_t next = text.find(separator, at + separator.size());
            std::smatch match;
            const std::string answer = text.substr(at, next == std::string::npos ? next : next - at);
            // gdb answers "$1 = 5". Without such a number the expression is left out of the map,
            // and the caller notices it missing.
            if (std::regex_search(answer, match, std::regex(R"(\$\d+ = (-?\d+))"))) answers[e] = match[1];
            at = next;
        }
        return answers;
    }
    // Each call gets a fresh global scope. Errors pass through as DeExprException for the caller
    // to catch.
    DeValue Eval(const DeOperator& tree) {
        DeEvalScope scope = DeEvalScope::ForContext(DuContext::Global());
        DeValue value;
        tree.Evaluate(value, scope);
        return value;
    }
    // The value as gdb prints it with /d: a signed decimal of its type's width.
    std::string Decimal(const DeValue& value) {
        const DeTargetDatum datum = value.TargetDatum();
        const SsAbstractType* type = datum.Value().Type();
        const unsigned bits = type->BitCount();
        std::uint64_t raw = datum.AsUnsigned64();
        // Drops whatever lies above the type's width. Full 64-bit values skip both steps, because
        // shifting by 64 is undefined.
        if (bits < 64) raw &= (std::uint64_t{1} << bits) - 1;
        // Sign-extends whether or not the type is signed, as /d does: unsigned long 4000000000 has
        // bit 31 set and becomes -294967296, and an 8-bit 0xFD becomes -3.
        if (bits < 64 && (raw >> (bits - 1)) & 1) raw |= ~std::uint64_t{0} << bits;
        return std::to_string(static_cast<std::int64_t>(raw));
    }

    std::unique_ptr<gcc_test::GccFolder> folder_;
    std::string prog_;
    FakeTarget target_;
    // Bound by address in SetUp, so it must stay in place until TearDown unbinds it.
    DbProcFunctions_1 processor_{};
    DuReaderFactory oldFactory_ = nullptr;
};

TEST_F(ElfExpressionsGccTest, ExpressionsOnTheProgramsDataGiveWhatGdbGives) {
    std::vector<std::pair<std::string, DeOperatorPtr>> cases;
    // The text serves three times: as gdb's input, as the exact output expected from the tree's
    // Print, and as the label of a failure. Its spacing and brackets therefore have to match
    // Print.
    const auto add = [&](const std::string& text, DeOperatorPtr tree) { cases.emplace_back(text, std::move(tree)); };
    for (const char* name : {"counter", "letter", "shade", "size", "small", "half", "count", "total", "huge", "uhuge"})
        add(name, N(name));
    add("table[1]", At(N("table"), I(1)));
    add("table[5]*3", Op(kDeMul, At(N("table"), I(5)), I(3)));
    add("record.a+counter", Op(kDeAdd, Dot(N("record"), "a"), N("counter")));
    add("record.wide", Dot(N("record"), "wide"));
    add("record.s[2]", At(Dot(N("record"), "s"), I(2)));
    add("record.in.x", Dot(Dot(N("record"), "in"), "x"));
    add("record.in.tag", Dot(Dot(N("record"), "in"), "tag"));
    add("record.name[1]", At(Dot(N("record"), "name"), I(1)));
    add("far->wide", Arrow(N("far"), "wide"));
    add("far->s[1]", At(Arrow(N("far"), "s"), I(1)));
    add("far->in.tag", Dot(Arrow(N("far"), "in"), "tag"));
    add("*where", Deref(N("where")));
    add("where[0]", At(N("where"), I(0)));
    // The int 0x01020304 lies in memory as 04 03 02 01, so element 1 is 3.
    add("both.b[1]", At(Dot(N("both"), "b"), I(1)));
    add("both.i", Dot(N("both"), "i"));
    add("flags.low", Dot(N("flags"), "low"));
    // The first byte holds low and mid as 5 | 29 << 3 = 0xED, 29 being -3 in five bits. The field
    // has to be shifted down and then sign-extended from its own width, not from int's.
    add("flags.mid", Dot(N("flags"), "mid"));
    add("flags.high", Dot(N("flags"), "high"));
    // Counts elements, not bytes: the addresses are 6 apart and a short takes 2, giving 3.
    add("&table[3]-&table[0]", Op(kDeSub, Adr(At(N("table"), I(3))), Adr(At(N("table"), I(0)))));
    // 36 on the i386: wide starts at 16, s at 24 and in at 30, which ends at 34 and is padded to a
    // multiple of 4.
    add("sizeof record", std::make_unique<DeSizeOfOp>(N("record")));
    add("sizeof table", std::make_unique<DeSizeOfOp>(N("table")));
    add("sizeof(struct big)", std::make_unique<DeTypeSizeOp>(std::make_unique<DeStructTypeOp>("big")));
    add("sizeof(enum color)", std::make_unique<DeTypeSizeOp>(std::make_unique<DeEnumTypeOp>("color")));
    add("sizeof(struct inner)", std::make_unique<DeTypeSizeOp>(std::make_unique<DeStructTypeOp>("inner")));
    // 65000 is 0xFDE8; the low byte 0xE8 read as a signed char is -24.
    add("(char)half", CastTo(1, N("half")));
    add("sizeof(struct big*)",
        std::make_unique<DeTypeSizeOp>(std::make_unique<DePointerTypeOp>(std::make_unique<DeStructTypeOp>("big"))));
    add("(unsigned char)counter+250", Op(kDeAdd, CastTo(3, N("counter")), I(250)));
    add("shade+1", Op(kDeAdd, N("shade"), I(1)));
    add("size>>3", Op(kDeShr, N("size"), I(3)));
    // 250 + 128 gives 378, which would not fit in the operands' own type; both are promoted to int
    // first.
    add("bytes[0]+bytes[2]", Op(kDeAdd, At(N("bytes"), I(0)), At(N("bytes"), I(2))));
    // Division truncates toward zero: -8 / 3 is -2, and the remainder below is -2 as well.
    add("count/3", Op(kDeDiv, N("count"), I(3)));
    add("count%3", Op(kDeRem, N("count"), I(3)));
    // Wraps at 32 bits to 3705032704, which /d shows as -589934592.
    add("total+total", Op(kDeAdd, N("total"), N("total")));
    // Both sides promote to signed int, where the product 4225000000 does not fit; its low 32 bits
    // read as -69967296.
    add("half*half", Op(kDeMul, N("half"), N("half")));
    add("small*half", Op(kDeMul, N("small"), N("half")));
    // The comparison is made in unsigned long, so -8 turns into 4294967288 and the answer is 0.
    add("count<total", Op(kDeLess, N("count"), N("total")));
    // huge converts to unsigned 64-bit, 18446744068709551616, and the quotient is 1 where signed
    // arithmetic would give 0.
    add("huge/uhuge", Op(kDeDiv, N("huge"), N("uhuge")));
    // The first argument selects the operator: 0 is minus, 1 the bitwise complement below.
    add("-table[1]", std::make_unique<DeNegateOp>(0, At(N("table"), I(1))));
    add("~counter", std::make_unique<DeNegateOp>(1, N("counter")));
    add("!counter", std::make_unique<DeNotOp>(N("counter")));
    add("counter<table[0]", Op(kDeLess, N("counter"), At(N("table"), I(0))));
    add("where==&counter", Op(kDeEqual, N("where"), Adr(N("counter"))));
    add("far==&record", Op(kDeEqual, N("far"), Adr(N("record"))));
    // The cast sets the result's width, since the left operand alone decides a shift's type; a
    // 32-bit int has no room for a shift by 40.
    add("(long long)counter<<40", Op(kDeShl, CastTo(10, N("counter")), I(40)));
    add("letter*letter", Op(kDeMul, N("letter"), N("letter")));
    add("letter^small", Op(kDeXor, N("letter"), N("small")));
    add("record.a?half:small", std::make_unique<DeCondOp>(Dot(N("record"), "a"), N("half"), N("small")));
    std::vector<std::string> texts;
    for (const auto& c : cases) texts.push_back(c.first);
    // One gdb run answers all the cases, sparing a process start for each.
    const std::map<std::string, std::string> gdb = Gdb(texts);
    for (const auto& [text, tree] : cases) {
        SCOPED_TRACE(text);
        std::ostringstream printed;
        tree->Print(printed);
        EXPECT_EQ(printed.str(), text);
        const auto expected = gdb.find(text);
        // An assertion, because the iterator is dereferenced below; it ends the test at this case,
        // while a wrong value or an evaluation error lets the remaining cases run.
        ASSERT_NE(expected, gdb.end()) << "gdb gave no number";
        try {
            EXPECT_EQ(Decimal(Eval(*tree)), expected->second);
        } catch (const DeExprException& error) {
            ADD_FAILURE() << "error " << error.Code() << " " << error.Text();
        }
    }
}

TEST_F(ElfExpressionsGccTest, TagsResolveWithoutTheirKeyword) {
    // The program has no typedef called inner, just the struct tag, so the typedef operator has to
    // find the tag to give the same size.
    EXPECT_EQ(Decimal(Eval(DeTypeSizeOp(std::make_unique<DeTypedefOp>("inner")))),
              Decimal(Eval(DeTypeSizeOp(std::make_unique<DeStructTypeOp>("inner")))));
    try {
        Eval(DeTypeSizeOp(std::make_unique<DeTypedefOp>("no_type")));
        // Reached only when no exception was thrown; the other try blocks that expect an error use
        // the same pattern.
        ADD_FAILURE();
    } catch (const DeExprException& error) {
        EXPECT_EQ(error.Code(), 0);
        EXPECT_EQ(error.Text(), "");
    }
    // A type name is not a value.
    try {
        Eval(DeBasicTypeOp(6));
        ADD_FAILURE();
    } catch (const DeExprException& error) {
        EXPECT_EQ(error.Code(), 15);
    }
}

TEST_F(ElfExpressionsGccTest, AssignmentsWriteTheTargetAndLeaveNeighbouringBitsAlone) {
    DeEvalScope scope = DeEvalScope::ForContext(DuContext::Global());
    DeValue value;
    // -7 is 25 in five bits, so the shared byte should go from 0xED to 5 | 25 << 3 = 0xCD. The
    // reads below check the fields on both sides of it.
    Op(kDeAssign, Dot(N("flags"), "mid"), I(-7))->Evaluate(value, scope);
    EXPECT_EQ(Decimal(Eval(*Dot(N("flags"), "mid"))), "-7");
    EXPECT_EQ(Decimal(Eval(*Dot(N("flags"), "low"))), "5");
    EXPECT_EQ(Decimal(Eval(*Dot(N("flags"), "high"))), "200");
    // Writes through the pointer and reads back by name, so both must reach the same memory.
    Op(kDeAssign, Deref(N("where")), I(1234567))->Evaluate(value, scope);
    EXPECT_EQ(Decimal(Eval(*N("counter"))), "1234567");
    Op(kDeAssign, Arrow(N("far"), "wide"), I(-2))->Evaluate(value, scope);
    EXPECT_EQ(Decimal(Eval(*Dot(N("record"), "wide"))), "-2");
    // The expression yields the old element, 3, while memory receives 4.
    std::make_unique<DePostIncOp>(0, At(N("table"), I(2)))->Evaluate(value, scope);
    EXPECT_EQ(Decimal(value), "3");
    EXPECT_EQ(Decimal(Eval(*At(N("table"), I(2)))), "4");
    // Structures are assigned whole.
    Op(kDeAssign, Dot(N("record"), "in"), N("spare"))->Evaluate(value, scope);
    EXPECT_EQ(Decimal(Eval(*Dot(Dot(N("record"), "in"), "x"))), "-1");
    EXPECT_EQ(Decimal(Eval(*Dot(Arrow(N("far"), "in"), "tag"))), "121");
    // The target's bytes changed as a little-endian int would.
    const std::uint32_t at = Address("counter");
    // Peeks at the target directly, past the evaluator, so matching mistakes in reading and
    // writing cannot hide each other: 1234567 is 0x12D687.
    EXPECT_EQ(target_.Peek(DcLocation(kMemory, at), 4), (std::vector<std::uint8_t>{0x87, 0xD6, 0x12, 0x00}));
}

TEST_F(ElfExpressionsGccTest, UnreadableMemoryFailsAtTheOperatorThatReads) {
    const std::uint32_t at = Address("counter");
    // Covers all four bytes of the int.
    target_.unreadable = {at, at + 1, at + 2, at + 3};
    auto tree = Op(kDeAdd, N("counter"), I(1));
    // The name node gets no position of its own, so an 8 in the error shows that the addition
    // reported it: naming a variable does not read it yet, using its value does.
    tree->SetPosition({0, 1, 8, 1, 9});
    try {
        Eval(*tree);
        ADD_FAILURE();
    } catch (const DeExprException& error) {
        EXPECT_EQ(error.Code(), 12);
        EXPECT_EQ(error.Position()[2], 8u);
    }
    // sizeof of an array does not read it; of a scalar it does.
    const std::uint32_t table = Address("table");
    // Added to the list, not replacing it, so counter is still unreadable for the scalar check
    // further down.
    target_.unreadable.push_back(table);
    EXPECT_EQ(Decimal(Eval(*std::make_unique<DeSizeOfOp>(N("table")))), "12");
    try {
        Eval(*std::make_unique<DeSizeOfOp>(N("counter")));
        ADD_FAILURE();
    } catch (const DeExprException& error) {
        EXPECT_EQ(error.Code(), 12);
    }
}

TEST_F(ElfExpressionsGccTest, NamesResolveToMacroSymbolsBeforeTheProgram) {
    // A host string under the name of a program variable: IsTarget tells which of the two the
    // lookup found.
    DeDefineMacroSymbol("counter", DeContents(DeMakeHostString("macro")));
    EXPECT_FALSE(Eval(*N("counter")).IsTarget());
    // Uncovers the program's variable again, which shows that the macro symbol hid it without
    // replacing it.
    DeRemoveMacroSymbol("counter");
    EXPECT_TRUE(Eval(*N("counter")).IsTarget());
    try {
        Eval(*N("no_such_name"));
        ADD_FAILURE();
    } catch (const DeExprException& error) {
        EXPECT_EQ(error.Code(), 0);
        // The error's text carries the name that could not be found.
        EXPECT_EQ(error.Text(), "no_such_name");
    }
    // Whole-program lookup finds the same globals.
    DeEvalScope scope = DeEvalScope::ForContext(DuContext::Global());
    scope.SetWholeProgram(true);
    DeValue value;
    N("total")->Evaluate(value, scope);
    EXPECT_EQ(Decimal(value), "-294967296");
}

}  // namespace
