// What real C programs built by gcc showed the kernel getting wrong, each on a few lines of C of
// the same shape, with gdb reading the same file as the oracle: types without a referenced type
// (void), a definition completing a declaration with its own type, the C spelling of type
// texts, the line in force where optimised code lists several rows at one address, code that only
// the line table covers, and a unit whose length runs past its section.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>

#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/elfinfo/test/ElfTestTarget.h"
#include "debugger/kernel/model/DuCVariableSymbol.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbolLookup.h"
#include "debugger/kernel/model/DuVarAccess.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

namespace fs = std::filesystem;

const char* const kHeader = R"(extern const char table[];
typedef void nothing;
typedef void *handle;
typedef const void *chandle;
)";

const char* const kTypes = R"(#include "fx.h"
struct holder { void *p; const void *cp; handle h; chandle ch; union { int i; short s; }; };
const char table[] = "hello";
void *vp;
const void *cvp;
handle gh;
chandle gch;
struct holder hold;
nothing *np;
const int carr[3] = {1, 2, 3};
const char *const names[2] = {table, table};
char **pp;
int (*fpa[2])(int);
char *(*f2)(char *, ...);
union { int a; } au;
enum { ONE } ae;
unsigned long long ull;
short sh;
volatile const int cvi = 1;
int noargs(void) { return carr[1]; }
int vararg(int n, ...) { return n + table[1]; }
void takes(const void *p, handle h) { vp = (void *)p; gh = h; }
int kr() { return 0; }
void (*sig(int n, void (*h)(int)))(int) { return h; }
void _start(void) { takes(table, 0); for (;;) ; }
)";

// -O2 code where one address carries the rows of several lines, only some of them statement
// starts, and a cold part of `work` that no function entry covers.
const char* const kOptimised = R"(int data[64];
static int helper(int v) { int s = 0; for (int i = 0; i < v; ++i) s += data[i] * i; return s; }
__attribute__((noreturn, cold, noinline)) void fail(int code) { data[0] = code; for (;;) ; }
static __attribute__((noinline)) int rare(int v) { if (v > 1000) fail(v); return v + 1; }
void sink(int v) { data[v & 63] = v; }
int work(int n)
{
    int total = 0;
    for (int i = 0; i < n; ++i) {
        if (data[i] > 1000) {
            data[1] = i * 3;
            fail(data[i] + i);
        }
        if (__builtin_expect(data[i] == 42, 0)) { data[i] = helper(i) + rare(i); sink(data[i]); }
        total += helper(i & 7);
    }
    return total;
}
void _start(void) { data[3] = work(data[1]); for (;;) ; }
)";

class ElfRealProgramFaultsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!gcc_test::Have("gcc") || !gcc_test::Have("gdb")) GTEST_SKIP() << "gcc or gdb is not installed";
        InitDebugInfo();
        InitContexts();
        oldFactory_ = DuSetReaderFactory(&DuElfReader);
        SetDebugInfoRanges({});
        ready_ = true;
    }
    void TearDown() override {
        if (!ready_) return;
        DuSetReaderFactory(oldFactory_);
        FreeContexts();
        FreeDebugInfo();
    }

    // Builds `source` (with fx.h beside it) at `options` and loads it; false when gcc -m32
    // cannot build here.
    bool BuildAndLoad(const char* source, const std::string& options) {
        folder_ = std::make_unique<gcc_test::GccFolder>("elf-real-faults", source);
        std::ofstream(*folder_ / "fx.h") << kHeader;
        if (!folder_->Build("prog", "-gdwarf-2 " + options)) return false;
        prog_ = (*folder_ / "prog").string();
        std::ifstream file(prog_, std::ios::binary);
        return LoadDebugInfo("prog", file, 0) == 0;
    }

    DuElfInfo& Model() { return dynamic_cast<DuElfInfo&>(DuCurrentModel()); }

    // The symbol of the name that the program places (the definition rather than a declaration).
    const PaSymbol* Global(const std::string& name) {
        const PaSymbol* found = nullptr;
        for (const auto& entry : Model().DwarfReader()->Symbols().Symbols()) {
            const PaSymbol* symbol = *entry.second;
            DcLocation at;
            if (!symbol || symbol->Name() != name) continue;
            if (!found || Model().SymbolLocation(symbol, at)) found = symbol;
        }
        return found;
    }

    // gdb's answers to the commands, in order, reading the program without running it.
    std::vector<std::string> Gdb(const std::vector<std::string>& commands) {
        std::string line = "gdb -nx -batch";
        for (const std::string& command : commands) line += " -ex '" + command + "' -ex 'echo @@@\\n'";
        const std::string output = gcc_test::Output(line + " " + prog_ + " 2>/dev/null");
        std::vector<std::string> answers;
        std::size_t start = 0;
        for (std::size_t at; (at = output.find("@@@\n", start)) != std::string::npos; start = at + 4) {
            std::string answer = output.substr(start, at - start);
            while (!answer.empty() && answer.back() == '\n') answer.pop_back();
            answers.push_back(answer);
        }
        return answers;
    }

    // The line of the statement step in force at a code address; 0 for none.
    std::uint32_t LineAt(std::uint32_t address) {
        std::vector<const DuStatInfo::Program*> programs;
        const DcLocation location(ElfTestTarget::kCode, address);
        if (Model().StatementsAtLocation(location, programs) == 0) return 0;
        for (const DuStatInfo::Program* program : programs) {
            const OgStatementInfo& info = *program->info;
            const std::uint32_t step = info.StepIndexAt(static_cast<std::uint32_t>(address - program->base.address));
            if (step >= info.StepCount()) continue;
            if (const std::uint32_t line = info.StepRef(step).PrimaryRange().Start().Line()) return line;
        }
        return 0;
    }

    ElfTestTarget target_;
    DuReaderFactory oldFactory_ = nullptr;
    bool ready_ = false;
    std::unique_ptr<gcc_test::GccFolder> folder_;
    std::string prog_;
};

// Types as gdb's whatis prints them and sizes as its sizeof gives them: pointers to void and
// typedefs of void, a declaration `extern const char table[];` completed by its definition,
// qualifiers before the type they qualify, `(void)` and `, ...` in prototypes, anonymous
// aggregates as `{...}`, and basic types in their C spelling.
TEST_F(ElfRealProgramFaultsTest, TypesAndSizesAsGdbSeesThem) {
    if (!BuildAndLoad(kTypes, "-O0")) GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
    const char* const variables[] = {"table", "vp",   "cvp", "gh",   "gch", "hold", "np", "carr", "names",
                                     "pp",    "fpa",  "f2",  "au",   "ae",  "ull",  "sh", "cvi"};
    const char* const functions[] = {"noargs", "vararg", "takes", "kr", "sig"};
    std::vector<std::string> commands;
    for (const char* name : variables) commands.push_back(std::string("whatis ") + name);
    for (const char* name : variables) commands.push_back(std::string("print sizeof(") + name + ")");
    for (const char* name : functions) commands.push_back(std::string("whatis ") + name);
    const std::vector<std::string> answers = Gdb(commands);
    ASSERT_EQ(answers.size(), commands.size());
    std::size_t next = 0;
    auto typeText = [&](const char* name) {
        const PaSymbol* symbol = Global(name);
        if (!symbol || !symbol->Type()) return std::string("<no symbol>");
        std::ostringstream text;
        symbol->Type()->Print(text, 0);
        return "type = " + text.str();
    };
    for (const char* name : variables) EXPECT_EQ(typeText(name), answers[next++]) << name;
    for (const char* name : variables) {
        const PaSymbol* symbol = Global(name);
        ASSERT_NE(symbol, nullptr) << name;
        const PaDataType* data = symbol->Type()->AsDataType();
        ASSERT_NE(data, nullptr) << name;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(answers[next], match, std::regex(R"(\$\d+ = (\d+))"))) << answers[next];
        EXPECT_EQ(data->Size(), std::stoull(match[1])) << name;
        ++next;
    }
    for (const char* name : functions) EXPECT_EQ(typeText(name), answers[next++]) << name;

    // The completed declaration is read whole, as gdb reads it.
    const DuContext context = DuContext::Global();
    const DuCVariableSymbol* table = FindCVariable("table", context, kLookupBoth, false);
    ASSERT_NE(table, nullptr);
    DuValue value;
    table->Read(value, context);
    EXPECT_EQ(std::string(value.bytes.begin(), value.bytes.end()), std::string("hello", 6));
}

// At every address of the line table the line in force is gdb's: of the rows at one address the
// last statement start, and lines for the cold part of a function that no entry describes.
TEST_F(ElfRealProgramFaultsTest, LinesOfOptimisedCodeAsGdbFindsThem) {
    if (!BuildAndLoad(kOptimised, "-O2")) GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
    std::set<std::uint32_t> addresses;
    const std::string rows = gcc_test::Output("readelf --debug-dump=decodedline " + prog_);
    const std::regex address(R"(\s(0x[0-9a-f]+)\s)");
    for (std::sregex_iterator it(rows.begin(), rows.end(), address), end; it != end; ++it)
        addresses.insert(static_cast<std::uint32_t>(std::stoul((*it)[1], nullptr, 16)));
    ASSERT_GT(addresses.size(), 20u) << rows;
    const std::string cold = gcc_test::Output("nm " + prog_ + " | grep -c ' work.cold$'");
    EXPECT_EQ(cold, "1\n") << "gcc no longer splits `work`: the fixture lost its line-table-only code";

    std::vector<std::string> commands;
    char text[48];
    for (std::uint32_t at : addresses) {
        std::snprintf(text, sizeof text, "info line *0x%x", at);
        commands.push_back(text);
    }
    const std::vector<std::string> answers = Gdb(commands);
    ASSERT_EQ(answers.size(), commands.size());
    const std::regex line(R"(Line (\d+) of ")");
    std::size_t next = 0;
    for (std::uint32_t at : addresses) {
        const std::string& answer = answers[next++];
        std::smatch match;
        const std::uint32_t expected = std::regex_search(answer, match, line) ? std::stoul(match[1]) : 0;
        EXPECT_EQ(LineAt(at), expected) << std::hex << "at 0x" << at << ": " << answer;
    }
}

// A unit whose length field runs past .debug_info is a malformed file like any other: the load
// fails with the format error and the model loaded before stays.
TEST_F(ElfRealProgramFaultsTest, DamagedUnitLengthFailsTheLoad) {
    if (!gcc_test::Have("objcopy")) GTEST_SKIP() << "objcopy is not installed";
    if (!BuildAndLoad(kTypes, "-O0")) GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
    DuDebugInfo* previous = &DuCurrentModel();
    const fs::path info = *folder_ / "info.bin";
    ASSERT_TRUE(gcc_test::Succeeds("objcopy --dump-section .debug_info=" + info.string() + " " + prog_));
    std::string bytes;
    {
        std::ifstream in(info, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 4u);
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size()) * 2;
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(length >> (8 * i));
    std::ofstream(info, std::ios::binary) << bytes;
    const fs::path damaged = *folder_ / "damaged";
    ASSERT_TRUE(gcc_test::Succeeds("objcopy --update-section .debug_info=" + info.string() + " " + prog_ + " " +
                                   damaged.string()));

    target_.log.clear();
    std::ifstream file(damaged, std::ios::binary);
    EXPECT_NE(LoadDebugInfo("damaged", file, 0), 0);
    EXPECT_EQ(&DuCurrentModel(), previous);
    ASSERT_EQ(target_.log.size(), 1u);
    EXPECT_NE(target_.log[0].find("Unit runs past .debug_info"), std::string::npos) << target_.log[0];
    EXPECT_NE(Global("table"), nullptr);
}

}  // namespace
