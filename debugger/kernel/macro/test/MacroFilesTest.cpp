// Macro files: loading, listing, unloading, the statements of macro functions, calls, hooks and
// messages.
#include <filesystem>
#include <fstream>

#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/macro/DeStatements.h"
#include "debugger/kernel/macro/test/MacroFixture.h"

namespace {

using namespace macro_test;
namespace fs = std::filesystem;

// Writes macro sources into a scratch folder, loads them through the real loader and checks
// results by calling the loaded functions. The path returned by File is also the name by which a
// file is listed and unloaded.
class MacroFilesTest : public MacroFixture {
protected:
    // The prefix differs from that of the built-in function tests, so the two fixtures never
    // remove each other's folder when they run in one process.
    MacroFilesTest() : folder(fs::temp_directory_path() / ("de-macro-" + std::to_string(::getpid()))) {
        fs::create_directories(folder);
    }
    ~MacroFilesTest() override { fs::remove_all(folder); }

    // Binary mode keeps line ends as given on every platform. The stream is a temporary, so the
    // file is complete and closed when the path is returned.
    std::string File(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Passes no message buffer, so callers see the status and the log; 0 means loaded.
    std::uint16_t Load(const std::string& path) { return DeLoadMacroFile(path, true, nullptr, 0); }

    fs::path folder;
};

TEST_F(MacroFilesTest, FunctionsRunTheirStatements) {
    const std::string path = File("f.mac", R"(
__var total;
square(x) { return x * x; }
sum(n) { __var i, s; for (i = 1; i <= n; i++) s += i; return s; }
countdown(n) { __var k; while (n > 0) { k = k + 1; n--; } return k; }
once() { __var runs; do runs++; while (0); return runs; }
nothing() { }
bare() { return; }
early(n) { __var i; for (i = 0; 1; i++) { while (1) { if (i == n) return i * 10; i++; } } }
shadow() { __var a; a = 1; { __var a; a = 2; total = a; } return a; }
fresh() { __var i, seen; for (i = 0; i < 3; i++) { __var v; seen += v; v = 5; } return seen; }
byvalue(p) { p = 99; return p; }
fact(n) { if (n <= 1) return 1; else return n * fact(n - 1); }
)");
    ASSERT_EQ(Load(path), 0);
    // Log entries start with a digit and a space ahead of the text: 1 for this notice, 3 for the
    // errors and 0 for the macro message tested further down.
    EXPECT_EQ(log.back(), "1 " + DeFormatText(kDeMacroFileLoaded, {path}));
    EXPECT_EQ(Value("square(7)"), 49);
    // The function never sets s, so 55 also shows that a local variable starts at 0.
    EXPECT_EQ(Value("sum(10)"), 55);
    EXPECT_EQ(Value("countdown(4)"), 4);
    EXPECT_EQ(Value("once()"), 1);
    // A function that ends without a return value yields 0, as does a bare return.
    EXPECT_EQ(Value("nothing()"), 0);
    EXPECT_EQ(Value("bare()"), 0);
    // The inner loop raises i from 0 to 3 and returns 3 * 10 from there, so the return has to
    // leave both loops at once.
    EXPECT_EQ(Value("early(3)"), 30);
    // The inner a is a separate variable: its 2 reaches total, while the outer a is still 1 at the
    // return.
    EXPECT_EQ(Value("shadow()"), 1);
    EXPECT_EQ(Value("total"), 2);
    // v is created anew in each round, so seen adds 0 three times. If v kept its 5 between rounds,
    // the result would be 10.
    EXPECT_EQ(Value("fresh()"), 0);
    DeDefineMacroSymbol("mine", DeContents(DeIntDatum(5)));
    EXPECT_EQ(Value("byvalue(mine)"), 99);
    EXPECT_EQ(Value("mine"), 5);
    EXPECT_EQ(Value("fact(6)"), 720);
    // A wrong number of arguments and a call of a variable that holds no function share error 8.
    EXPECT_EQ(ErrorOf("square()"), 8);
    EXPECT_EQ(ErrorOf("total()"), 8);
}

TEST_F(MacroFilesTest, RunawayRecursionIsAnEvaluationErrorNotACrash) {
    ASSERT_EQ(Load(File("r.mac", "down(n) { return down(n + 1); }\n")), 0);
    EXPECT_EQ(ErrorOf("down(0)"), 8);
    // The limit leaves room for real nesting.
    ASSERT_EQ(Load(File("d.mac", "depth(n) { if (n == 0) return 0; return 1 + depth(n - 1); }\n")), 0);
    // Nests 151 calls, from n = 150 down to n = 0, so the recursion limit must not fall below
    // that.
    EXPECT_EQ(Value("depth(150)"), 150);
}

TEST_F(MacroFilesTest, LoopsThatCannotEndAreStoppedWithTheirReason) {
    // Restore below puts back this constant rather than a saved value, so the test first makes
    // sure that it is the limit in force.
    ASSERT_EQ(DeMacroOp::MaxLoopRounds(), DeMacroOp::kMaxLoopRounds);
    // A lower limit keeps the test short; the rounds count alike.
    DeMacroOp::SetMaxLoopRounds(5000);
    // The limit is static and outlives the test. A destructor resets it even when a failed ASSERT
    // returns early.
    struct Restore {
        ~Restore() { DeMacroOp::SetMaxLoopRounds(DeMacroOp::kMaxLoopRounds); }
    } restore;
    ASSERT_EQ(Load(File("l.mac", R"(
__var left;
spin() { while (1) { } }
again() { do left++; while (left != 0); }
forever() { __var i; for (i = 0; i >= 0; i = 1) { } }
inner() { __var i; for (i = 0; i < 10; i++) { while (i < 10) { spin(); } } }
rounds() { __var i, j, s; for (i = 0; i < 50; i++) for (j = 0; j < 50; j++) s++; return s; }
execUserSetup() { while (left == left) left++; }
)")),
              0);
    // In inner(), the endless loop sits in a called function, so the error must also end the two
    // loops of the caller.
    for (const char* call : {"spin()", "again()", "forever()", "inner()"}) EXPECT_EQ(ErrorOf(call), 8) << call;
    // A hook that cannot end is reported (and fails) instead of holding the session.
    log.clear();
    EXPECT_EQ(DeRunMacroFunction("execUserSetup", DuContext::Global()), 0xffff);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(DeFormatText(kDeLoopDoesNotEnd, {"5000"})), std::string::npos) << log[0];
    // Rounds of nested loops all count (2,550 here), and the count starts again with each
    // outermost call.
    EXPECT_EQ(Value("rounds()"), 2500);
    EXPECT_EQ(Value("rounds()"), 2500);
    // The limit is inclusive: 2550 rounds fail under 2549 and pass under 2550.
    DeMacroOp::SetMaxLoopRounds(2549);
    EXPECT_EQ(ErrorOf("rounds()"), 8);
    DeMacroOp::SetMaxLoopRounds(2550);
    EXPECT_EQ(Value("rounds()"), 2500);
}

TEST_F(MacroFilesTest, AFunctionValueOutlivesItsFile) {
    // Defined outside the file, so unloading the file leaves this variable and the function value
    // in it in place.
    DeDefineMacroSymbol("saved", DeContents(DeIntDatum(0)));
    const std::string path = File("k.mac", "five() { return 5; }\ntake() { saved = five; }\n");
    ASSERT_EQ(Load(path), 0);
    EXPECT_EQ(Value("take()"), 0);
    ASSERT_EQ(DeUnloadMacroFile(path), 0);
    EXPECT_EQ(ErrorOf("five()"), 0);
    EXPECT_EQ(Value("saved()"), 5);
}

TEST_F(MacroFilesTest, FilesThatDoNotLoadLeaveNothingBehind) {
    const std::string missing = (folder / "missing.mac").string();
    char buffer[256];
    EXPECT_EQ(DeLoadMacroFile(missing, true, buffer, sizeof buffer), 0xffff);
    EXPECT_EQ(std::string(buffer), DeFormatText(kDeMacroFileNotOpened, {missing}));
    EXPECT_EQ(log.back(), "3 " + std::string(buffer));
    // The first two definitions are valid and the third line is not, which shows that a failed
    // load also drops what was parsed before the error.
    const std::string broken = File("broken.mac", "good() { return 1; }\n__var v;\nbad() { return 1 }\n");
    EXPECT_EQ(DeLoadMacroFile(broken, false, buffer, sizeof buffer), 0xffff);
    EXPECT_EQ(std::string(buffer),
              DeFormatText(kDeMacroSyntaxError, {"syntax error, unexpected '}', expecting ',' or ';'", broken, "3", "18"}));
    EXPECT_EQ(DeGetMacroFileCount(), 0u);
    EXPECT_EQ(DeLookupMacroSymbol("good"), nullptr);
    EXPECT_EQ(DeLookupMacroSymbol("v"), nullptr);
    EXPECT_EQ(DeUnloadMacroFile(broken), 0xffff);
}

TEST_F(MacroFilesTest, LaterDefinitionsWinAndUnloadingRemovesTheName) {
    const std::string first = File("a.mac", "f() { return 1; }\nonlyA() { return 3; }\n");
    const std::string second = File("b.mac", "f() { return 2; }\n");
    ASSERT_EQ(Load(first), 0);
    ASSERT_EQ(Load(second), 0);
    EXPECT_EQ(Value("f()"), 2);
    ASSERT_EQ(DeUnloadMacroFile(second), 0);
    // Unloading the second file does not bring back the f of the first, although that file is
    // still loaded and its onlyA still works.
    EXPECT_EQ(ErrorOf("f()"), 0);
    EXPECT_EQ(Value("onlyA()"), 3);
    // The same file twice: listed twice; unloading once removes every definition of the name.
    ASSERT_EQ(Load(first), 0);
    ASSERT_EQ(DeGetMacroFileCount(), 2u);
    EXPECT_STREQ(DeGetMacroFileName(1), first.c_str());
    ASSERT_EQ(DeUnloadMacroFile(first), 0);
    // One entry for the file stays listed even though its names are gone, so the count says
    // nothing about which functions can still be called.
    EXPECT_EQ(DeGetMacroFileCount(), 1u);
    EXPECT_EQ(ErrorOf("onlyA()"), 0);
    EXPECT_EQ(DeUnloadAllMacroFiles(), 0);
    EXPECT_EQ(DeGetMacroFileCount(), 0u);
}

TEST_F(MacroFilesTest, SymbolsAreListedInNameOrder) {
    ASSERT_EQ(Load(File("l.mac", "__var zeta, alpha;\nmiddle(a, b) { }\n")), 0);
    DeRegisterClientMacroFunction(4, "client", "(x)", 1, 9);
    // Returns the number of symbols and starts the walk that DeNextMacroSymbol continues: three
    // from the file and one from the client.
    ASSERT_EQ(DeFirstMacroSymbol(), 4u);
    // Kind 0 is a macro function, 1 a client function and 2 a variable. Parameters of a macro
    // function are listed without the blank of the source, and the client function has no file
    // name.
    const struct { std::int32_t kind; const char* name; const char* params; bool owned; } expected[] = {
        {2, "alpha", "", true}, {1, "client", "(x)", false}, {0, "middle", "(a,b)", true}, {2, "zeta", "", true}};
    for (const auto& e : expected) {
        DeMacroSymbolInfo info;
        ASSERT_TRUE(DeNextMacroSymbol(info));
        EXPECT_EQ(info.kind, e.kind);
        EXPECT_EQ(info.name, e.name);
        EXPECT_EQ(info.paramText, e.params);
        EXPECT_EQ(info.fileName.empty(), !e.owned);
    }
}

TEST_F(MacroFilesTest, HooksRunByName) {
    // A hook that is not defined counts as success and logs nothing.
    EXPECT_EQ(DeRunMacroFunction("execUserSetup", DuContext::Global()), 0);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(Load(File("h.mac", "__var ran, execUserExit;\nexecUserSetup() { ran = 1; }\n"
                                 "execUserReset() { return nowhere; }\nexecUserPreload(a) { }\n")),
              0);
    EXPECT_EQ(DeRunMacroFunction("execUserSetup", DuContext::Global()), 0);
    EXPECT_EQ(Value("ran"), 1);
    // The name exists but is a variable, so running it fails, unlike a missing hook. The hook
    // declared with a parameter fails too, since it is run without arguments.
    EXPECT_EQ(DeRunMacroFunction("execUserExit", DuContext::Global()), 0xffff);
    log.clear();
    EXPECT_EQ(DeRunMacroFunction("execUserReset", DuContext::Global()), 0xffff);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].substr(0, 2), "3 ");
    EXPECT_EQ(DeRunMacroFunction("execUserPreload", DuContext::Global()), 0xffff);
}

TEST_F(MacroFilesTest, MessagesJoinTheirItems) {
    const std::string out = (folder / "out.txt").string();
    ASSERT_EQ(DeParseMacroText("say() { __message \"v=\", 10:%x, \" \", 5:%b, \" \", 65:%c, 7:%q; }\n"
                               "text() { return __smessage \"n\", 3; }\n"),
              0);
    log.clear();
    EXPECT_EQ(Value("say()"), 0);
    ASSERT_EQ(log.size(), 1u);
    // %x pads to four hexadecimal digits and %b to sixteen binary ones, %c prints 65 as A, and the
    // unknown %q falls back to plain decimal.
    EXPECT_EQ(log[0], "0 v=000A 0000000000000101 A7");
    // __smessage returns the joined text as a value instead of writing it to the log.
    EXPECT_EQ(Eval(*Parse("text()")).Format(0, false), "n3");
    EXPECT_EQ(DeParseMacroText("broken( {"), 0xffff);
    // Text parsed directly has no file, so its errors name "<internal>" in place of a path.
    EXPECT_NE(log.back().find("<internal>"), std::string::npos);
}

}  // namespace
