#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assembler/AsmMemoryRun.h"

// Runs of the engine with the files in memory, and inputs the fuzz target found.

namespace quilla {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

const char kBlink[] =
    "        NAME    blink\n        PUBLIC  main\n        RSEG    CODE\nmain:   LD      R0,#0\n"
    "loop:   XOR     R0,#1\n        JR      loop\n        END     main\n";

TEST(AsmMemoryRun, WritesObjectAndListLikeQuilla) {
    MemoryRun ok = AssembleInMemory({{"b.msa", kBlink}}, {"b.msa", "-S", "-l", "b.lst"});
    EXPECT_EQ(ok.code, 0) << ok.console;
    ASSERT_EQ(ok.written.count("b.r18"), 1u);
    ASSERT_EQ(ok.written.count("b.lst"), 1u);
    EXPECT_FALSE(ok.written["b.r18"].empty());
    EXPECT_TRUE(Has(ok.written["b.lst"], "loop:   XOR     R0,#1")) << ok.written["b.lst"];

    // An error removes the object file, as it does on disk; a missing source is fatal.
    MemoryRun bad = AssembleInMemory({{"b.msa", "        RSEG CODE\n        LD R0,#\n        END\n"}}, {"b.msa", "-S"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.written.count("b.r18"), 0u);
    MemoryRun none = AssembleInMemory({}, {"b.msa", "-S"});
    EXPECT_EQ(none.code, 3);
    EXPECT_TRUE(Has(none.console, "Could not open file: 'b.msa'")) << none.console;
}

// Every input of a run comes through the hooks: include files and option files are read from
// memory too, and nothing is read from or written to the disk.
TEST(AsmMemoryRun, IncludeAndOptionFilesComeFromMemory) {
    MemoryRun run = AssembleInMemory({{"m.msa", "#include \"defs.inc\"\n        RSEG CODE\n        DB VALUE\n        END\n"},
                                      {"defs.inc", "VALUE   EQU 42\n"},
                                      {"opts.xcl", "-l m.lst -S"}},
                                     {"m.msa", "-f", "opts.xcl"});
    EXPECT_EQ(run.code, 0) << run.console;
    EXPECT_TRUE(run.console.empty()) << run.console;
    ASSERT_EQ(run.written.count("m.lst"), 1u);
    EXPECT_TRUE(Has(run.written["m.lst"], "2A")) << run.written["m.lst"];
    EXPECT_EQ(run.written.size(), 2u);  // the object and the list, nothing else
    // -G reads standard input, which a run in memory does not have: an empty source, which ends
    // before its END.
    MemoryRun fromStdin = AssembleInMemory({}, {"-G", "-S", "-o", "s.r18"});
    EXPECT_EQ(fromStdin.code, 3);
    EXPECT_TRUE(Has(fromStdin.console, "\"stdin.c\",0  Error[4]: Unexpected end of file encountered"))
        << fromStdin.console;
    EXPECT_EQ(fromStdin.written.count("s.r18"), 0u);
}

// A run that ends fatally inside a CFI names block must not leave the CFI parser behind: it
// referred to the ended run's engine, and the next run in the process reported through it.
TEST(AsmMemoryRun, FatalEndDropsTheCfiState) {
    MemoryRun first = AssembleInMemory(
        {{"c.msa", "        MODULE  c\n        CFI NAMES n\n#include \"missing.inc\"\n        END\n"}}, {"c.msa", "-S"});
    EXPECT_EQ(first.code, 3);
    MemoryRun second = AssembleInMemory({{"b.msa", kBlink}}, {"b.msa", "-S"});
    EXPECT_EQ(second.code, 0) << second.console;
    EXPECT_FALSE(Has(second.console, "Names block n not closed")) << second.console;
}

// The records of a module are reused for the next one once it is written and listed; symbols
// made by DEFINE live on with their values, which name symbols of the module they came from.
TEST(AsmMemoryRun, DefinedSymbolsOutliveTheRecordsOfTheirModule) {
    std::string filler;
    for (int i = 0; i < 400; ++i) filler += "        NOP\n";  // more than a block of records
    std::string src = "        MODULE  one\n        RSEG    CODE\nstart:  NOP\nbase    DEFINE  start+2\nY       EQU     5\n"
                      "width   DEFINE  Y*3+base-start\n" + filler + "        ENDMOD\n";
    for (int m = 0; m < 3; ++m)
        src += "        MODULE  m" + std::to_string(m) + "\n        RSEG    CODE\n" + filler +
               "k       SET     width\nk       SET     k+1\n        DB      width,k\n        ENDMOD\n";
    src += "        MODULE  last\n        RSEG    CODE\n        DB      width+1\n        END\n";
    MemoryRun r = AssembleInMemory({{"d.msa", src}}, {"d.msa", "-S", "-l", "d.lst"});
    EXPECT_EQ(r.code, 0) << r.console;
    const std::string& list = r.written["d.lst"];
    EXPECT_EQ(Count(list, "0190 1112             DB      width,k"), 3u) << list;
    EXPECT_TRUE(Has(list, "0000 12               DB      width+1")) << list;
}

// A name between back quotes is a user symbol even when it is spelled like an operator: the
// compiler quotes such names in its assembler files, and declares, defines and uses them.
TEST(AsmMemoryRun, ANameBetweenBackQuotesIsAUserSymbol) {
    const char source[] =
        "        MODULE  q\n        PUBLIC  `SFB`, `LOW`\n        FUNCTION `SFB`,00H\nLOW:    EQU     5\n"
        "        RSEG    CODE\nSFB:\n        DB      `LOW`\n        JP      `SFB`\n        END\n";
    MemoryRun r = AssembleInMemory({{"q.msa", source}}, {"q.msa", "-S", "-l", "q.lst"});
    EXPECT_EQ(r.code, 0) << r.console;
    const std::string& list = r.written["q.lst"];
    EXPECT_TRUE(Has(list, "0000 05               DB      `LOW`")) << list;
    EXPECT_TRUE(Has(list, "0001 8D....           JP      `SFB`")) << list;
    // Unquoted, the same words are still the operators.
    MemoryRun plain = AssembleInMemory({{"p.msa", "        RSEG    CODE\n        DB      LOW 1234H\n        END\n"}},
                                       {"p.msa", "-S", "-l", "p.lst"});
    EXPECT_EQ(plain.code, 0) << plain.console;
    EXPECT_TRUE(Has(plain.written["p.lst"], "0000 34 ")) << plain.written["p.lst"];
}

// The peak memory (kilobytes) of quilla assembling a source, or -1 when the run failed.
long PeakOfQuilla(const std::string& source, const std::string& name) {
    namespace fs = std::filesystem;
    const char* dist = std::getenv("ZT_DIST_DIR");
    const std::string quilla = (fs::path(dist ? dist : ZT_DIST_DIR) / "sam8" / "bin" / "quilla").string();
    const fs::path dir = fs::path(ZT_TEST_BINARY_DIR) / "memory-run";
    fs::create_directories(dir);
    const std::string path = (dir / (name + ".msa")).string(), object = (dir / (name + ".r18")).string();
    std::ofstream(path) << source;
    const pid_t child = fork();
    if (child == 0) {
        // A quilla of the sanitizer build would hold the memory it frees back for a while.
        setenv("ASAN_OPTIONS", "quarantine_size_mb=0:detect_leaks=0", 1);
        execl(quilla.c_str(), "quilla", path.c_str(), "-S", "-o", object.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// Modules of macro calls (each with its own _args symbol and LOCAL label) and labels: what a
// module made is taken back once it is written, so a source of many modules needs the memory of
// its largest one. Every symbol ever made used to stay, about 80 bytes a macro call.
TEST(AsmMemoryRun, MemoryDoesNotGrowWithTheModulesFinished) {
    auto source = [](int modules) {
        std::string text =
            "bump    MACRO   reg\n        LOCAL   here\nhere:   INC     reg\n        JR      NZ,here\n        ENDM\n";
        for (int m = 0; m < modules; ++m) {
            text += "        MODULE  m" + std::to_string(m) + "\n        RSEG    CODE\n";
            for (int i = 0; i < 2000; ++i)
                text += "L" + std::to_string(i) + ":     bump    R" + std::to_string(i % 16) + "\n";
            text += "        ENDMOD\n";
        }
        return text + "        END\n";
    };
    const long fewPeak = PeakOfQuilla(source(4), "few"), manyPeak = PeakOfQuilla(source(30), "many");
    ASSERT_GT(fewPeak, 0);
    ASSERT_GT(manyPeak, 0);
    // 52,000 more calls left about 13 MB behind.
    EXPECT_LT(manyPeak - fewPeak, 2048) << fewPeak << " KB for 4 modules, " << manyPeak << " KB for 30";
}

}  // namespace
}  // namespace quilla
