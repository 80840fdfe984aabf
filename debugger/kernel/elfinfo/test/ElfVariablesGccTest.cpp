// Variables of programs built by the installed gcc, loaded through the ELF model with its variable
// information: gdb, reading the same file without running it, says which symbols a scope holds,
// where they lie and what the initialised variables hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kernel/model/DuCVariableSymbol.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuFunctionSymbol.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbolLookup.h"
#include "debugger/kernel/model/DuVarAccess.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

namespace fs = std::filesystem;
// The fake's single memory zone, so every DcLocation in these tests is built with it.
constexpr std::uint32_t kCode = 1;
// SetUp passes this table without a row count, so the empty last row has to mark its end.
const DbMemInfoRow kMemoryRows[] = {{"DATA", 3, 0, "data"}, {"CODE", 1, 0, "code"}, {}};

// The values are picked so that a misread shows: negative numbers, bytes that differ within one
// variable, and sizes from 1 to 32 bytes. On i386 record fills 32 bytes: a at 0, name at 4, wide
// at 16, s at 24, then 2 bytes of padding. tight has no room for a terminating zero. In add, the
// local counter hides the global one and calls is a static local, which the scope test relies on.
const char* const kProgram = R"(int counter = 5;
char letter = 'q';
short table[6] = {1, -2, 3, -4, 5, -6};
struct big { int a; char name[12]; long long wide; short s[3]; } record = {7, "hello", 0x1122334455667788LL, {9, -10, 11}};
union mix { int i; unsigned char b[4]; } both = {0x01020304};
enum color { RED, GREEN = 5, BLUE } shade = BLUE;
int *where = &counter;
struct big *far = &record;
static int hidden = -17;
typedef unsigned int word;
word size = 4096;
char greeting[8] = "hi gdb";
char tight[4] = "abcd";
/* DWARF describes only the basic types a program uses; the display kinds need these. */
signed char small = -3;
unsigned short half = 7;
long count = 8;
unsigned long total = 9;

int add(int a, int b)
{
    static int calls = 3;
    int counter = a + b;
    calls++;
    return counter + hidden + calls;
}

void _start(void)
{
    counter = add(table[1], counter);
    for (;;)
        ;
}
)";

// Builds kProgram, loads the result into the model over a fake target, and keeps gdb's answers
// about the same file as the expected values. The program never runs, so variables hold their
// initial values until a test writes to the fake.
class ElfVariablesGccTest : public testing::Test {
protected:
    // The steps depend on each other: the zone and memory types must exist before the model
    // starts, and the ELF reader factory must be installed before LoadDebugInfo asks for a reader.
    void SetUp() override {
        if (!gcc_test::Have("gcc") || !gcc_test::Have("gdb")) GTEST_SKIP() << "gcc or gdb is not installed";
        folder_ = std::make_unique<gcc_test::GccFolder>("elfvar-gcc", kProgram);
        dir_ = folder_->Path();
        // -O0 keeps the variables and parameters in memory and in the debug information, where
        // optimisation could drop or merge them.
        if (!folder_->Build("prog", "-gdwarf-2 -O0"))
            GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
        prog_ = (dir_ / "prog").string();
        // One zone of byte-sized units covers the whole 32-bit address range. Its name matters:
        // the location text checked in ScopesAndNamesAnswerAsGdbDoes starts with "MEM:".
        target_.AddZone({kCode, "MEM", 0, 0xFFFFFFFF, 8, false});
        target_.memoryTypeZone[1] = kCode;
        target_.memoryTypeZone[3] = kCode;
        // Data (3) and code (1) memory share the flat address space of the i386 program.
        target_.memInfo = {3, 1, kMemoryRows};
        InitDebugInfo();
        InitContexts();
        // The previous factory is kept because it is global state that TearDown has to put back
        // for other tests.
        oldFactory_ = DuSetReaderFactory(&DuElfReader);
        SetDebugInfoRanges({});
        std::ifstream file(prog_, std::ios::binary);
        ASSERT_EQ(LoadDebugInfo("prog", file, 0), 0);
        // These strings must match, character for character, what the helpers below compose:
        // GdbBytes("table", 12) looks up "x/12xb &table". A command that differs still works, but
        // costs a gdb run of its own. The counts are the variables' sizes, 12 for six shorts and
        // 32 for record.
        std::vector<std::string> commands = {"info address add", "info address _start", "info scope add",
                                             "x/12xb &table", "x/32xb &record", "x/4xb &both", "x/8xb &record.wide",
                                             "print/d (char*)&record.wide - (char*)&record", "print/d &add::calls",
                                             "print/d add::calls", "print/d &counter", "print/d &record",
                                             "print where", "print far"};
        for (const char* name :
             {"counter", "letter", "shade", "hidden", "size", "table", "record", "both", "where", "far"}) {
            commands.push_back(std::string("print/d ") + name);
            commands.push_back(std::string("print/d sizeof(") + name + ")");
        }
        Prefetch(commands);
        addAddress_ = GdbAddress("add");
        startAddress_ = GdbAddress("_start");
        // GdbAddress gives 0 when gdb's answer has no address, so this stops the test before it
        // works with a meaningless pc.
        ASSERT_NE(addAddress_, 0u);
    }
    // Undoes SetUp in reverse order. When gcc or gdb is not installed, SetUp ends before dir_ is
    // set, and the empty path says there is nothing to undo.
    void TearDown() override {
        if (dir_.empty()) return;
        DuSetReaderFactory(oldFactory_);
        FreeContexts();
        FreeDebugInfo();
    }

    // gdb starts slowly, so the answers the tests ask for are fetched in one run.
    void Prefetch(const std::vector<std::string>& commands) {
        const std::string separator = "@@gdb-answer@@";
        std::string line = "gdb -batch";
        // An echo of the separator goes ahead of every command, so an answer is the text between
        // one separator and the next. The commands stand in single quotes for the shell and
        // therefore must not contain one themselves. The doubled backslash leaves \n for gdb's
        // echo to turn into a line end.
        for (const std::string& command : commands) line += " -ex 'echo " + separator + "\\n' -ex '" + command + "'";
        const std::string text = gcc_test::Output(line + " " + prog_ + " 2>&1");
        // Starting at the first separator skips whatever gdb says while it loads the file.
        std::size_t at = text.find(separator);
        for (const std::string& command : commands) {
            // If gdb stopped early, the remaining commands get no entry here, and Gdb() asks for
            // them one by one.
            if (at == std::string::npos) break;
            const std::size_t next = text.find(separator, at + separator.size());
            // The last answer has no separator after it, so npos is passed on as the length and
            // takes the rest of the text.
            answers_[command] = text.substr(at + separator.size(), next == std::string::npos ? next : next - at - separator.size());
            at = next;
        }
    }
    // Answers come from the prefetched map when the exact command is there, otherwise from a fresh
    // gdb run.
    std::string Gdb(const std::string& command) {
        const auto found = answers_.find(command);
        if (found != answers_.end()) return found->second;
        return gcc_test::Output("gdb -batch -ex '" + command + "' " + prog_ + " 2>&1");
    }
    // The number gdb prints for `print/d expression`.
    long long GdbNumber(const std::string& expression) {
        // gdb answers "$1 = -17", where the number after the dollar sign counts its results and is
        // skipped. Without a match the result is -999999, a value none of the variables hold, so
        // the comparison in the test fails instead of passing by chance.
        std::smatch match;
        const std::string text = Gdb("print/d " + expression);
        if (!std::regex_search(text, match, std::regex(R"(\$\d+ = (-?\d+))"))) return -999999;
        return std::stoll(match[1]);
    }
    // The address gdb prints for a pointer variable ("(int *) 0x804c00c <counter>").
    long long GdbPointer(const std::string& name) {
        // The closing parenthesis of the type has to come right before the address, which keeps
        // other hexadecimal text in the answer from matching.
        std::smatch match;
        const std::string text = Gdb("print " + name);
        if (!std::regex_search(text, match, std::regex(R"(\) 0x([0-9a-f]+))"))) return -999999;
        return std::stoll(match[1], nullptr, 16);
    }
    // Reads the hexadecimal address out of gdb's "is a function at address 0x..." sentence, or
    // gives 0 if the function is not described that way.
    std::uint32_t GdbAddress(const std::string& function) {
        std::smatch match;
        const std::string text = Gdb("info address " + function);
        if (!std::regex_search(text, match, std::regex(R"(at address 0x([0-9a-f]+))"))) return 0;
        return static_cast<std::uint32_t>(std::stoul(match[1], nullptr, 16));
    }
    // The bytes gdb examines at a variable's address.
    std::vector<std::uint8_t> GdbBytes(const std::string& name, std::size_t count) {
        std::vector<std::uint8_t> bytes;
        const std::string text = Gdb("x/" + std::to_string(count) + "xb &" + name);
        // gdb puts a tab before each byte, while the address that opens a line has none. Requiring
        // the tab and two digits therefore collects only the bytes, across as many lines as gdb
        // prints.
        const std::regex byte(R"(\t0x([0-9a-f]{2}))");
        for (std::sregex_iterator it(text.begin(), text.end(), byte), end; it != end; ++it)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul((*it)[1], nullptr, 16)));
        return bytes;
    }
    // A context stopped at an address.
    DuContext StoppedAt(std::uint32_t address) {
        // The context is taken after the fake's pc has moved, so it belongs to the function at
        // that address. ScopesAndNamesAnswerAsGdbDoes goes on using its first context after making
        // a second, so a context must not follow later changes of the pc.
        target_.pc = DcLocation(kCode, address);
        return DuContext::Global();
    }

    std::unique_ptr<gcc_test::GccFolder> folder_;
    // Stays empty until the program folder exists, which TearDown uses as its sign that SetUp got
    // that far.
    fs::path dir_;
    std::string prog_;
    FakeTarget target_;
    DuReaderFactory oldFactory_ = nullptr;
    std::uint32_t addAddress_ = 0;
    std::uint32_t startAddress_ = 0;
    // Keyed by the full gdb command, as Prefetch sent it.
    std::map<std::string, std::string> answers_;
};

TEST_F(ElfVariablesGccTest, InitialisedVariablesReadAsGdbPrintsThem) {
    // An address inside _start, which declares no variables, so the names below resolve to the
    // globals of the file.
    const DuContext context = StoppedAt(startAddress_ + 3);
    struct Scalar {
        const char* name;
        bool isSigned;
    };
    // The flag says how the bytes are widened before the comparison with gdb: hidden is stored as
    // 0xFFFFFFEF and must come out as -17, not 4294967279. Plain char is signed with gcc on i386.
    for (const Scalar& c : {Scalar{"counter", true}, Scalar{"letter", true}, Scalar{"shade", false},
                            Scalar{"hidden", true}, Scalar{"size", false}}) {
        SCOPED_TRACE(c.name);
        const DuCVariableSymbol* variable = FindCVariable(c.name, context, kLookupBoth, false);
        ASSERT_NE(variable, nullptr);
        DuValue value;
        variable->Read(value, context);
        EXPECT_EQ(value.bytes.size(), static_cast<std::size_t>(GdbNumber(std::string("sizeof(") + c.name + ")")));
        EXPECT_EQ(value.AsInteger(c.isSigned), GdbNumber(c.name));
    }
    // Pointers, to a scalar and to a structure: their size and the address gdb prints.
    for (const char* name : {"where", "far"}) {
        SCOPED_TRACE(name);
        const DuCVariableSymbol* variable = FindCVariable(name, context, kLookupBoth, false);
        ASSERT_NE(variable, nullptr);
        DuValue value;
        variable->Read(value, context);
        EXPECT_EQ(value.bytes.size(), static_cast<std::size_t>(GdbNumber(std::string("sizeof(") + name + ")")));
        // Pointers are compared unsigned, since an address has no sign, and through GdbPointer,
        // which reads the form gdb prints for a pointer.
        EXPECT_EQ(value.AsInteger(false), GdbPointer(name));
    }
    // Aggregates, the largest beyond 16 bytes, byte for byte as gdb examines them.
    for (const char* name : {"table", "record", "both"}) {
        SCOPED_TRACE(name);
        const DuCVariableSymbol* variable = FindCVariable(name, context, kLookupBoth, false);
        ASSERT_NE(variable, nullptr);
        const std::size_t size = static_cast<std::size_t>(GdbNumber(std::string("sizeof(") + name + ")"));
        EXPECT_EQ(DuTypeSize(variable->GetType()), size);
        // The bytes are read in two ways, directly from the model at offset 0 and through the
        // variable symbol. Both must give the whole object, including the padding at the end of
        // record.
        DuValue whole;
        DuCurrentModel().ReadValue(whole, variable->GetPaSymbol(), variable->GetType(), 0, context);
        EXPECT_EQ(whole.bytes, GdbBytes(name, size));
        DuValue expression;
        variable->Read(expression, context);
        EXPECT_EQ(expression.bytes, whole.bytes);
    }
    // A part: record.wide, at its offset inside the structure.
    const DuCVariableSymbol* record = FindCVariable("record", context, kLookupBoth, false);
    ASSERT_NE(record, nullptr);
    // The casts to char* make gdb subtract in bytes, which gives 16 here: 4 for a and 12 for name.
    // ReadBytes must then return the 8 bytes of wide alone, lowest byte first, from 0x88 to 0x11.
    const std::size_t offset = static_cast<std::size_t>(GdbNumber("(char*)&record.wide - (char*)&record"));
    std::vector<std::uint8_t> wide(8);
    ASSERT_EQ(DuCurrentModel().ReadBytes(record->GetPaSymbol(), offset, 8, wide.data(), context), 0);
    EXPECT_EQ(wide, GdbBytes("record.wide", 8));
}

TEST_F(ElfVariablesGccTest, ScopesAndNamesAnswerAsGdbDoes) {
    const DuContext inAdd = StoppedAt(addAddress_ + 3);
    // gdb's "info scope add" lists the names its blocks declare.
    std::set<std::string> gdbNames;
    // gdb writes one "Symbol NAME is ..." sentence per name. Collecting them in a set makes the
    // comparison independent of order.
    const std::string scope = Gdb("info scope add");
    const std::regex symbol(R"(Symbol (\w+) is)");
    for (std::sregex_iterator it(scope.begin(), scope.end(), symbol), end; it != end; ++it) gdbNames.insert((*it)[1]);
    std::vector<const DuSymbol*> locals;
    // The model answers in two lists: the parameters come from ScopeSymbols1 and the block's other
    // variables from ScopeSymbols0. Only together do they match gdb's list, which has a, b,
    // counter and calls.
    DuCurrentModel().ScopeSymbols1(inAdd, locals);
    std::vector<const DuSymbol*> others;
    DuCurrentModel().ScopeSymbols0(inAdd, others);
    std::set<std::string> names;
    for (const DuSymbol* s : locals) names.insert(s->GetName());
    for (const DuSymbol* s : others) names.insert(s->GetName());
    EXPECT_EQ(names, gdbNames);
    std::vector<std::string> parameters;
    // A vector this time, because parameters must also come in the order of their declaration.
    for (const DuSymbol* s : locals) parameters.push_back(s->GetName());
    EXPECT_EQ(parameters, (std::vector<std::string>{"a", "b"}));

    // Inside add, "counter" is its local; outside, and as "::counter", the global.
    const DuCVariableSymbol* inner = FindCVariable("counter", inAdd, kLookupBoth, false);
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(PaSymbolIsLocal(*inner->GetPaSymbol()));
    const DuContext inStart = StoppedAt(startAddress_ + 3);
    const DuCVariableSymbol* outer = FindCVariable("counter", inStart, kLookupBoth, false);
    ASSERT_NE(outer, nullptr);
    EXPECT_NE(outer, inner);
    EXPECT_FALSE(PaSymbolIsLocal(*outer->GetPaSymbol()));
    std::vector<const DuSymbol*> globals;
    // Exactly one symbol may match, and it must be the very object that the lookup from _start
    // found. The qualified name "add::counter" has to lead to the local in the same way.
    EXPECT_EQ(DuCurrentModel().SymbolsByName("::counter", DuSymbolFilterForKind(7), globals), 1);
    EXPECT_EQ(globals, std::vector<const DuSymbol*>{outer});
    std::vector<const DuSymbol*> qualified;
    EXPECT_EQ(DuCurrentModel().SymbolsByName("add::counter", DuSymbolFilterForKind(7), qualified), 1);
    EXPECT_EQ(qualified, std::vector<const DuSymbol*>{inner});
    // Disambiguation without a scope drops the local.
    EXPECT_EQ(FindCVariable("counter", inAdd, kLookupDisambiguate, false), outer);

    // The static local lives where gdb says, with the value gdb prints.
    const DuCVariableSymbol* calls = FindCVariable("calls", inAdd, kLookupBoth, false);
    ASSERT_NE(calls, nullptr);
    DcLocation at;
    // A static local has a fixed address, so its location is available without a frame although
    // its scope is add. The program has not run, so calls still holds 3.
    ASSERT_TRUE(calls->GetStaticLocation(&at));
    EXPECT_EQ(at.address, static_cast<std::uint64_t>(GdbNumber("&add::calls")));
    DuValue value;
    calls->Read(value, inAdd);
    EXPECT_EQ(value.AsInteger(true), GdbNumber("add::calls"));

    // Functions are found by name at gdb's address; a global's location text names its place.
    const DuFunctionSymbol* add = FindFunction("add", inStart, kLookupBoth, false);
    ASSERT_NE(add, nullptr);
    DcLocation entry;
    ASSERT_TRUE(add->GetLocationIn(&inStart, entry));
    EXPECT_EQ(entry.address, addAddress_);
    DuVariableSymbol::Info info;
    outer->GetInfo(&inStart, info);
    EXPECT_TRUE(info.valid && info.writable && info.located);
    EXPECT_EQ(info.location.address, static_cast<std::uint64_t>(GdbNumber("&counter")));
    char text[64];
    // The expected text is the zone name, a colon and the address in upper-case hexadecimal. For a
    // variable at 0x804c00c it reads MEM:0x804C00C.
    std::snprintf(text, sizeof text, "MEM:0x%llX", static_cast<unsigned long long>(GdbNumber("&counter")));
    EXPECT_EQ(info.text, text);
}

TEST_F(ElfVariablesGccTest, WritesReadBack) {
    const DuContext context = StoppedAt(startAddress_ + 3);
    const DuCVariableSymbol* record = FindCVariable("record", context, kLookupBoth, false);
    ASSERT_NE(record, nullptr);
    DuValue value;
    record->Read(value, context);
    ASSERT_EQ(value.bytes.size(), 32u);
    // The bytes run from 0xA0 to 0xBF with no repeats, so a shifted, swapped or dropped byte
    // cannot go unnoticed.
    for (std::size_t i = 0; i < value.bytes.size(); ++i) value.bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    record->Write(context, value);
    DuValue back;
    DuCurrentModel().ReadValue(back, record->GetPaSymbol(), record->GetType(), 0, context);
    EXPECT_EQ(back.bytes, value.bytes);
    // Looks into the fake's memory directly, which shows that the write reached the target at
    // gdb's address and not just some copy inside the model.
    EXPECT_EQ(target_.Peek(DcLocation(kCode, GdbNumber("&record")), 32), value.bytes);

    // A part write changes only the part.
    const DuCVariableSymbol* table = FindCVariable("table", context, kLookupBoth, false);
    ASSERT_NE(table, nullptr);
    DuValue element = DuValue::FromInteger(nullptr, 2, 0x7FFF);
    const PaType* shortType = DuCurrentModel().BasicType(4);
    ASSERT_NE(shortType, nullptr);
    // Offset 4 counts bytes, so with 2-byte shorts this replaces table[2], which held 3.
    DuCurrentModel().WriteValue(table->GetPaSymbol(), shortType, 4, context, element);
    DuValue all;
    table->Read(all, context);
    // gdb reads the file and not the fake, so these are the original bytes. 0x7FFF is stored low
    // byte first, as 0xFF at offset 4 and 0x7F at offset 5; the other ten bytes must be unchanged.
    std::vector<std::uint8_t> expected = GdbBytes("table", 12);
    expected[4] = 0xFF;
    expected[5] = 0x7F;
    EXPECT_EQ(all.bytes, expected);
}

// The display's texts: characters of character arrays (never beyond the array), placeholders for
// other arrays and void, and the kernel's text of a value, read as another basic type when a
// display kind asks for one.
TEST_F(ElfVariablesGccTest, ValueTextsFollowTypeAndDisplayKind) {
    const DuContext context = StoppedAt(startAddress_ + 3);
    struct Case {
        const char* name;
        int kind;
        const char* text;
    };
    // hidden shows what the kinds do to one value, -17 or 0xFFFFFFEF. Kind 2 keeps the low byte
    // 0xEF and gives 239, kind 4 keeps 0xFFEF and gives 65519, and kind 6 reads 32 bits unsigned
    // as 4294967279. tight must stop after four characters although no zero follows, and table
    // stays a placeholder even when a kind is asked for.
    const Case cases[] = {
        {"greeting", 0, "hi gdb"}, {"tight", 0, "abcd"}, {"table", 0, "<array>"}, {"table", 2, "<array>"},
        {"counter", 0, "5"},       {"letter", 0, "113"}, {"hidden", 0, "-17"},    {"hidden", 1, "-17"},
        {"hidden", 2, "239"},      {"hidden", 3, "-17"}, {"hidden", 4, "65519"},  {"hidden", 5, "-17"},
        {"hidden", 6, "4294967279"}, {"size", 0, "4096"}, {"size", 7, "4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " kind " << c.kind);
        const DuCVariableSymbol* variable = FindCVariable(c.name, context, kLookupBoth, false);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(DuVarAccess(*variable, context).ValueText(c.kind), c.text);
    }
    const DcLocation counterAt(kCode, static_cast<std::uint64_t>(GdbNumber("&counter")));
    // The address is that of a real variable, so the placeholder can only come from the void type.
    EXPECT_EQ(DuVarAccess(counterAt, DuCurrentModel().VoidType(), context).ValueText(), "<void>");

    // Raw bytes: read as gdb examines them, written where the variable lies.
    const DuCVariableSymbol* record = FindCVariable("record", context, kLookupBoth, false);
    ASSERT_NE(record, nullptr);
    std::vector<std::uint8_t> bytes(32);
    ASSERT_EQ(DuVarAccess(*record, context).ReadRaw(32, bytes.data()), 0);
    EXPECT_EQ(bytes, GdbBytes("record", 32));
    const DuCVariableSymbol* counter = FindCVariable("counter", context, kLookupBoth, false);
    ASSERT_NE(counter, nullptr);
    const std::uint8_t written[4] = {1, 2, 3, 4};
    ASSERT_EQ(DuVarAccess(*counter, context).WriteRaw(4, written), 0);
    // The bytes are compared as they lie in the fake's memory, so the check does not depend on how
    // they would read as an int.
    EXPECT_EQ(target_.Peek(counterAt, 4), std::vector<std::uint8_t>(written, written + 4));
}

}  // namespace
