// The built-in macro functions: files, target memory through the frame-less context, strings,
// evaluation and the loading of further macro files.
#include <filesystem>
#include <fstream>

#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/macro/DeBuiltins.h"
#include "debugger/kernel/macro/test/MacroFixture.h"
#include "debugger/kernel/model/DuZones.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/procdesc/TdProcessor.h"

namespace {

using namespace macro_test;
namespace fs = std::filesystem;

// The zone near pointers of the processor reach.
constexpr std::uint32_t kData = TdProcessor::kXram;

// Gives each test a fake target with one 64 KB zone, the macro variables v and w, and a scratch
// folder on disk. Tests run macro text through the fixture's Value, ErrorOf and Text, then compare
// the result with the file, the target bytes or the log.
class BuiltinsTest : public MacroFixture {
protected:
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process reuse the same name, which works because the destructor removes the
    // folder after each of them.
    BuiltinsTest() : folder(fs::temp_directory_path() / ("de-builtins-" + std::to_string(::getpid()))) {
        fs::create_directories(folder);
        target.AddZone({kData, "DATA", 0, 0xFFFF, 8, true});
        LoadZones();
        // Accepts the same range as the zone added above: 0xFFFF is the last valid address, so
        // 0x10000 in the memory test lies outside both.
        processor.IsValidLocation = [](const DkLocationRecord* l) {
            return std::uint32_t{l->zone == kData && l->address <= 0xFFFF};
        };
        DeRegisterBuiltins();
        // Both variables start at 0 and serve as output arguments, passed as &v and &w.
        DeDefineMacroSymbol("v", DeContents(DeIntDatum(0)));
        DeDefineMacroSymbol("w", DeContents(DeIntDatum(0)));
    }
    ~BuiltinsTest() override { fs::remove_all(folder); }

    std::string Text(const std::string& expression) { return Eval(*Parse(expression)).Format(0, false); }
    // The path goes in unescaped, so a quote character in it would end the macro string early.
    std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

    fs::path folder;
    FakeTarget target;
};

// Pins the order of the table by spot checks at entries 0, 20 and 24. The sum of 52 parameters
// notices a parameter added to or dropped from a single entry, though two opposite changes would
// cancel out.
TEST_F(BuiltinsTest, TheTableHasItsTwentyFiveEntries) {
    EXPECT_STREQ(DeBuiltinTable()[0].name, "__openFile");
    EXPECT_STREQ(DeBuiltinTable()[20].paramText, "(charptr, maxlen)");
    EXPECT_STREQ(DeBuiltinTable()[24].name, "__memoryRestore");
    std::uint32_t arguments = 0;
    for (std::uint32_t i = 0; i < kDeBuiltinCount; ++i) arguments += DeBuiltinTable()[i].paramCount;
    EXPECT_EQ(arguments, 52u);
    EXPECT_EQ(DeBuiltinTable()[7].handler, DeBuiltinTable()[8].handler);
}

TEST_F(BuiltinsTest, FilesAreWrittenReadAndRewound) {
    const fs::path path = folder / "data.txt";
    DeDefineMacroSymbol("f", DeContents(DeIntDatum(0)));
    Eval(*Parse("f = __openFile(" + Quoted(path) + ", \"w\")"));
    // Numbers are written as hexadecimal digits without a prefix and followed by a space, so 255
    // becomes "ff ".
    EXPECT_EQ(Value("__writeFile(f, 255)"), 0);
    EXPECT_EQ(Value("__writeFile(f, 0x1234)"), 0);
    // The low byte alone is written: 0x141 becomes 0x41, the letter A, with no space after it.
    EXPECT_EQ(Value("__writeFileByte(f, 0x141)"), 0);
    // A string is written as it stands.
    EXPECT_EQ(Value("__writeFile(f, \"x\")"), 0);
    EXPECT_EQ(Value("__closeFile(f)"), 0);
    // The first call has already closed the file, so closing it again is an evaluation error, not
    // a status value.
    EXPECT_EQ(ErrorOf("__closeFile(f)"), 14);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "ff 1234 Ax");

    Eval(*Parse("f = __openFile(" + Quoted(path) + ", \"r\")"));
    EXPECT_EQ(Value("__readFile(f, &v)"), 0);
    EXPECT_EQ(Value("v"), 255);
    EXPECT_EQ(Value("__readFile(f, &v)"), 0);
    EXPECT_EQ(Value("v"), 0x1234);
    // The byte written last reads as the hexadecimal digit A.
    EXPECT_EQ(Value("__readFile(f, &v)"), 0);
    EXPECT_EQ(Value("v"), 10);
    // The next character is x, which is no hexadecimal digit: the read returns 1, leaves v at 10
    // and does not consume the x, so the byte read that follows still gets it.
    EXPECT_EQ(Value("__readFile(f, &v)"), 1);
    EXPECT_EQ(Value("v"), 10);
    EXPECT_EQ(Value("__readFileByte(f)"), 'x');
    EXPECT_EQ(Value("__readFileByte(f)"), -1);
    // Rewinding also works after the end of the file was reached; the next byte is the first f of
    // "ff".
    EXPECT_EQ(Value("__resetFile(f)"), 0);
    EXPECT_EQ(Value("__readFileByte(f)"), 'f');
    // The target must be given as a pointer to a macro variable. Passing v itself is a type error,
    // and so is writing a pointer value.
    EXPECT_EQ(ErrorOf("__readFile(f, v)"), 3);
    EXPECT_EQ(ErrorOf("__writeFile(f, &v)"), 3);
    // A refused mode gives a file that is not open; the macro tests it.
    Eval(*Parse("f = __openFile(" + Quoted(path) + ", \"rbt\")"));
    EXPECT_EQ(Value("!f"), 1);
}

TEST_F(BuiltinsTest, MemoryIsReadAndWrittenOneUnitAtATime) {
    // Puts FF at 0x40 and 12 34 56 78 from 0x41 on, so the wider reads below start at an odd
    // address.
    target.Poke(DcLocation(kData, 0x40), {0xFF, 0x12, 0x34, 0x56, 0x78});
    EXPECT_EQ(Value("__readMemoryByte(0x40, \"DATA\")"), 255);
    EXPECT_EQ(Value("__readMemory8(0x41, \"DATA\")"), 0x12);
    // Units in the zone's byte order (big-endian here).
    EXPECT_EQ(Value("__readMemory16(0x41, \"DATA\")"), 0x1234);
    EXPECT_EQ(Value("__readMemory32(0x41, \"DATA\") == 0x12345678"), 1);
    EXPECT_EQ(Value("__writeMemory16(0xABCD, 0x50, \"DATA\")"), 0);
    EXPECT_EQ(target.Peek(DcLocation(kData, 0x50), 2), (std::vector<std::uint8_t>{0xAB, 0xCD}));
    // A value too wide for the unit is cut to its low bits and still reports success: 0x1FF is
    // stored as 0xFF.
    EXPECT_EQ(Value("__writeMemory8(0x1FF, 0x52, \"DATA\")"), 0);
    EXPECT_EQ(target.Peek(DcLocation(kData, 0x52), 1), (std::vector<std::uint8_t>{0xFF}));
    // An unknown zone, an address past the zone's end and an unreadable byte all give error 5,
    // while a string in place of the address gives the type error 3.
    EXPECT_EQ(ErrorOf("__readMemory8(0x40, \"NOZONE\")"), 5);
    EXPECT_EQ(ErrorOf("__readMemory8(0x10000, \"DATA\")"), 5);
    EXPECT_EQ(ErrorOf("__readMemory8(\"0x40\", \"DATA\")"), 3);
    target.unreadable = {0x60};
    EXPECT_EQ(ErrorOf("__readMemory8(0x60, \"DATA\")"), 5);
}

TEST_F(BuiltinsTest, StringsAreCutSearchedAndConverted) {
    // Positions count from 0. A length that runs past the end is cut there, and -1 takes the rest,
    // so start 2 of "hello" gives "llo" for both 99 and -1.
    const struct { const char* expression; const char* text; } cases[] = {
        {"__subString(\"hello\", 1, 3)", "ell"}, {"__subString(\"hello\", 5, 1)", ""},
        {"__subString(\"hello\", 1, 0)", ""},   {"__subString(\"hello\", 2, 99)", "llo"},
        {"__subString(\"hello\", 2, -1)", "llo"}, {"__toLower(\"AbC1\")", "abc1"},
        {"__toUpper(\"AbC1\")", "ABC1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.expression), c.text) << c.expression;
    // The search begins at position 3 and so passes over the c at 2, but the result still counts
    // from the start of the string: 5.
    EXPECT_EQ(Value("__strFind(\"abcabc\", \"c\", 3)"), 5);
    EXPECT_EQ(Value("__strFind(\"abcabc\", \"x\", 0)"), -1);
    EXPECT_EQ(Value("__strFind(\"abc\", \"\", 1)"), 1);
    EXPECT_EQ(Value("__strFind(\"abc\", \"\", 3)"), -1);
}

TEST_F(BuiltinsTest, StringsAreReadFromTargetMemoryThroughCharacterPointers) {
    target.Poke(DcLocation(kData, 0x80), {'h', 'i', 0, 'x'});
    // p and q hold the same address and differ in the pointed-to type alone, so the error for q
    // comes from its type and not from the memory.
    DeDefineMacroSymbol("p", DeContents(DeTargetDatumFromPointerBytes(charPointer, DkLocationRecord{kData, 0, 0x80})));
    DeDefineMacroSymbol("q", DeContents(DeTargetDatumFromPointerBytes(intPointer, DkLocationRecord{kData, 0, 0x80})));
    // Reading stops at the zero byte or at the given maximum, whichever comes first: "hi" with a
    // limit of 10, "h" with a limit of 1.
    EXPECT_EQ(Text("__toString(p, 10)"), "hi");
    EXPECT_EQ(Text("__toString(p, 1)"), "h");
    EXPECT_EQ(ErrorOf("__toString(q, 10)"), 3);
}

TEST_F(BuiltinsTest, EvaluateStoresItsValueOrReportsWhyNot) {
    EXPECT_EQ(Value("__evaluate(\"6*7\", &v)"), 0);
    EXPECT_EQ(Value("v"), 42);
    log.clear();
    // A text that does not parse yields status 1 and one log message instead of an evaluation
    // error in the caller, and v keeps the 42 stored before.
    EXPECT_EQ(Value("__evaluate(\"6*\", &v)"), 1);
    EXPECT_EQ(Value("v"), 42);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(Value("__evaluate(\"nowhere\", &v)"), 1);
    EXPECT_EQ(log.size(), 2u);
    // No debug information covers the current place: nothing is stored.
    EXPECT_EQ(Text("__sourcePosition(&v, &w)"), "");
    EXPECT_EQ(Value("v"), 42);
}

TEST_F(BuiltinsTest, MacroFilesAndMemoryImagesNeedTheirFiles) {
    const fs::path file = folder / "more.mac";
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the macro loads it.
    std::ofstream(file) << "more() { return 3; }\n";
    EXPECT_EQ(Value("__registerMacroFile(" + Quoted(file) + ")"), 0);
    EXPECT_EQ(Value("more()"), 3);
    EXPECT_EQ(Value("__registerMacroFile(" + Quoted(folder / "missing.mac") + ")"), 1);
    // Without a client that expands paths nothing is restored.
    EXPECT_EQ(Value("__memoryRestore(\"DATA\", \"image.hex\")"), 1);
    EXPECT_EQ(ErrorOf("__memorySave(\"0\", \"1\", \"intel-extended\", \"image.hex\")"), 5);
}

}  // namespace
