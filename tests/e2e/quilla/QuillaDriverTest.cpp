/*
 * Runs the quilla assembler on tiny sources in a Sandbox and judges each run by its exit code, its
 * printed text and the files it leaves. Runs within one test share the sandbox, so files of
 * earlier runs stay, and a later run takes a fresh output name where the presence or absence of a
 * file has to prove something. The exit codes follow one scheme: 0 for success, 1 for warnings
 * that count, 2 for errors in the source, 3 for a bad command line, an unreadable file or a fatal
 * stop. Code and bytes are checked through the list file rather than the object file.
 */
#include <gtest/gtest.h>

#include "tests/e2e/quilla/QuillaRun.h"

// The command line, option files, the VOZOZA8 and QUILLA_INC variables, usage and banner,
// exit codes, and agent mode.

namespace quilla_e2e {
namespace {

// Case-sensitive search for a part anywhere in the text, so expected strings carry their own "\n"
// where the start or end of a line matters.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Assembles without a diagnostic, so a failing run that uses it fails because of its options or
// file names.
const char* kTiny = "        ASEG\n        NOP\n        END\n";

// An empty command line asks for help and ends with 0; options without a source, as in the "-l
// x.lst" case of the next test, are an error and end with 3.
TEST(QuillaDriver, WithoutArgumentsShowsBannerAndUsage) {
    Sandbox box;
    Result r = box.Run({});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(Has(r.out, "\n    Norvik Samsung SAM8 Assembler V2.30A/W32\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "\nUsage:        quilla {<options>} <sourcefile> {<options>}")) << r.out;
    EXPECT_TRUE(Has(r.out, "\nSourcefile:   source file with default extension: .msa or .s18\n"));
    EXPECT_TRUE(Has(r.out, "\nEnvironment:  VOZOZA8"));
    EXPECT_TRUE(Has(r.out, "-c{DEAOM}     Listing options\n                 D: Disable listing,"));
    EXPECT_TRUE(Has(r.out, "-v0           Select processor option: SAM8  (CPU1) (default)\n"));
    EXPECT_TRUE(Has(r.out, "-v4           Select processor option: SAM8xRCRI\n"));
    // The usage text is paged: the prompt appears in captured output too, and the run still has to
    // end.
    EXPECT_TRUE(Has(r.out, "Press <ENTER> for more"));
}

// The sources are valid and each case has its own sandbox, so code 3 can only come from the
// arguments, and an x.r18 would mean that assembly went ahead in spite of them.
TEST(QuillaDriver, CommandLineErrorsEndWithCode3) {
    struct Case {
        std::vector<std::string> args;
        const char* text;
    };
    // The numeric options are tried with refused values: -t with 1 and 10, -p with 9 and 151, -v
    // with 5. "-p20" by contrast fails only for want of a list option, which is why the -p range
    // cases bring "-l x.lst" along. In "-l x.lst" alone, -l takes the next word as its file, so no
    // source is left.
    const Case cases[] = {
        {{"-o", "a.r18", "-Ob", "x.msa"}, "Option '-o' cannot be combined with the '-O' option"},
        {{"-x", "x.msa"}, "Option '-x' also requires the '-l' or the '-L' option"},
        {{"-p20", "x.msa"}, "Option '-p' also requires the '-l' or the '-L' option"},
        {{"-l", "x.lst"}, "\nError in command line: No source file specified\n"},
        {{"-k", "x.msa"}, "\nError in command line option '-k': No such option\n"},
        {{"-", "x.msa"}, "'-' not succeeded by character"},
        {{"-b", "-b", "x.msa"}, "Option multiply defined"},
        {{"-bx", "x.msa"}, "Illegal characters specified"},
        {{"x.msa", "-o"}, "Argument missing"},
        {{"x.msa", "-o", "-b"}, "Argument started with '-'"},
        {{"-t1", "x.msa"}, "Invalid argument to option '-t'"},
        {{"-t10", "x.msa"}, "Invalid argument to option '-t'"},
        {{"-l", "x.lst", "-p9", "x.msa"}, "Invalid argument to option '-p'"},
        {{"-l", "x.lst", "-p151", "x.msa"}, "Invalid argument to option '-p'"},
        {{"-v5", "x.msa"}, "Invalid argument to option '-v'"},
        {{"-uq", "x.msa"}, "Invalid argument to option '-u'"},
        {{"-UNOPE", "x.msa"}, "Invalid argument to option '-U'"},
        {{"-D1X", "x.msa"}, "Invalid argument to option '-D'"},
        {{"-w5", "x.msa"}, "Illegal warning level '5'"},
        {{"x.msa", "y.msa"}, "Try to open more than one source file\n"},
        {{"x.msa", "-o", "x.msa"}, "Try to overwrite file: 'x.msa'\n"},
        {{"missing.msa"}, "Could not open file: 'missing.msa': No such file or directory\n"},
    };
    for (const Case& c : cases) {
        Sandbox box;
        box.Write("x.msa", kTiny);
        box.Write("y.msa", kTiny);
        Result r = box.Run(c.args);
        EXPECT_EQ(r.code, 3) << c.text << "\n" << r.out;
        EXPECT_TRUE(Has(r.out, c.text)) << c.text << "\n" << r.out;
        // Checked even for "x.msa y.msa", where the first source is good: the object must not be
        // written before the whole command line is accepted.
        EXPECT_FALSE(box.Exists("x.r18")) << c.text;
    }
}

// Unlike a bad -t or -p, a bad argument of -E, -M or -w costs only a message: the option is
// dropped, the code stays 0 and the object is written. "5-3" is refused because the range runs
// backwards.
TEST(QuillaDriver, IgnoredArgumentsKeepTheRunGoing) {
    Sandbox box;
    box.Write("x.msa", kTiny);
    Result r = box.Run({"-E0", "-M<<", "x.msa", "-w+5-3"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "\nIllegal argument to -E option '0' ignored\n"));
    EXPECT_TRUE(Has(r.out, "\nIllegal argument to -M option '<<' ignored\n"));
    EXPECT_TRUE(Has(r.out, "\nIllegal range in -w option: 5-3, ignored\n"));
    EXPECT_TRUE(box.Exists("x.r18"));
}

TEST(QuillaDriver, SourceNamesAndDefaultExtensions) {
    Sandbox box;
    box.Write("a.msa", kTiny);
    box.Write("b.s18", kTiny);
    box.Write("c", kTiny);
    box.Write("x.y.asm", kTiny);
    // The bare name "a" finds a.msa; "b" has no b.msa beside it and falls back to b.s18.
    EXPECT_EQ(box.Run({"a"}).code, 0);
    EXPECT_TRUE(box.Exists("a.r18"));
    EXPECT_EQ(box.Run({"b"}).code, 0);
    EXPECT_TRUE(box.Exists("b.r18"));
    // A trailing dot stands for an empty extension: the file read is "c" itself, and the object
    // still becomes c.r18.
    EXPECT_EQ(box.Run({"c."}).code, 0);
    EXPECT_TRUE(box.Exists("c.r18"));
    // Output names are cut at the first dot, not the last: x.y.asm gives x.r18 and x.lst, not
    // x.y.r18.
    EXPECT_EQ(box.Run({"x.y.asm", "-L"}).code, 0);
    EXPECT_TRUE(box.Exists("x.r18"));
    EXPECT_TRUE(box.Exists("x.lst"));
    EXPECT_EQ(box.Run({"a.msa", "-Oout/", "-lout/a.lst"}).code, 3);  // -l takes the next word
    std::filesystem::create_directories(box.Path("out"));
    // The -O argument is put in front of the object name: "out/" and a.msa make out/a.r18.
    EXPECT_EQ(box.Run({"a.msa", "-Oout/"}).code, 0);
    EXPECT_TRUE(box.Exists("out/a.r18"));
}

TEST(QuillaDriver, OptionFilesAndTheEnvironment) {
    Sandbox box;
    box.Write("v.msa",
              "        ASEG\n#if VAL == 7\n        DB VAL\n#else\n        DB 0\n#endif\n        DB TEXT\n        END\n");
    // Line ends separate arguments just as spaces do, and the quotes keep "-DTEXT=1 + 2" together
    // as one argument. The file is named as "opts" below, so -f has to add ".xcl".
    box.Write("opts.xcl", "-DVAL=7\n\"-DTEXT=1 + 2\" -l\n v.lst\n");
    Result r = box.Run({"-f", "opts", "v.msa"});
    EXPECT_EQ(r.code, 0) << r.out;
    auto columns = CodeColumns(box.Read("v.lst"));
    EXPECT_EQ(columns[3], "07");
    EXPECT_EQ(columns[7], "03");
    EXPECT_TRUE(Has(box.Read("v.lst"), "Command line  =  -f opts (-DVAL=7 -DTEXT=1 + 2 -l v.lst) v.msa"))
        << box.Read("v.lst");

    // Arguments from the variable are placed before those of the command line, and the list file
    // shows them in square brackets, where option file contents stand in round ones.
    Result env = box.Run({"v.msa", "-l", "e.lst"}, {{"VOZOZA8", "-DVAL=7 -DTEXT=9"}});
    EXPECT_EQ(env.code, 0) << env.out;
    EXPECT_EQ(CodeColumns(box.Read("e.lst"))[7], "09");
    EXPECT_TRUE(Has(box.Read("e.lst"), "Command line  =  [-DVAL=7 -DTEXT=9] v.msa -l e.lst"));

    // -U runs after every -D, whatever the order.
    Result undef = box.Run({"-UVAL", "-DVAL=7", "-DTEXT=1", "v.msa", "-l", "u.lst"});
    EXPECT_EQ(undef.code, 0) << undef.out;
    EXPECT_EQ(CodeColumns(box.Read("u.lst"))[5], "00");
}

TEST(QuillaDriver, BadOptionFiles) {
    struct Case {
        const char* content;
        const char* text;
    };
    // A quote may only open a word or close it. In ab"c the message stops at the stray quote; in
    // "ab"c it includes the character that follows the closing one; an open quote ends at the line
    // end as an error. A doubled quote inside a quoted word is one literal quote, so "a""b" names
    // the file a"b, reported with the .s18 extension.
    const Case cases[] = {
        {"ab\"c", "\nBad argument (ab\") in command file\n"},
        {"\"ab\"c", "\nBad argument (\"ab\"c) in command file\n"},
        {"\"ab c\n", "\nBad argument (\"ab c) in command file\n"},
        {"  \n ", "\nCommand file empty\n"},
        {"\"a\"\"b\" x.msa", "Could not open file: 'a\"b.s18'"},
    };
    for (const Case& c : cases) {
        Sandbox box;
        box.Write("x.msa", kTiny);
        box.Write("o.xcl", c.content);
        Result r = box.Run({"-f", "o.xcl"});
        EXPECT_EQ(r.code, 3) << c.content;
        EXPECT_TRUE(Has(r.out, c.text)) << c.content << "\n" << r.out;
    }
    Sandbox box;
    box.Write("x.msa", kTiny);
    // The variable is split by the same quoting rules as an option file, but the message names the
    // variable as the source of the bad argument.
    Result r = box.Run({"x.msa"}, {{"VOZOZA8", "a\"b"}});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(Has(r.out, "\nBad argument (a\") in command line extension variable VOZOZA8\n")) << r.out;
    // 1100 characters without a space form a single argument, beyond the limit of 1024.
    std::string longWord(1100, 'x');
    r = box.Run({"x.msa"}, {{"VOZOZA8", longWord}});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(Has(r.out, "\nParameter exceeded 1024 characters\n"));
}

TEST(QuillaDriver, IncludePrefixes) {
    Sandbox box;
    box.Write("src/main.msa", "        ASEG\n#include \"def.inc\"\n#include <lib.inc>\n        END\n");
    box.Write("src/def.inc", "        DB 1\n");
    box.Write("inc1/def.inc", "        DB 2\n");
    box.Write("inc2/lib.inc", "        DB 3\n");
    box.Write("src/lib.inc", "        DB 4\n");
    // Each candidate file holds a different byte, so the list shows which one was taken. "def.inc"
    // comes from the source's own folder (01, not the 02 of inc1). <lib.inc> passes over
    // src/lib.inc (04), is not in inc1 and is found in inc2 (03).
    Result r = box.Run({"src/main.msa", "-l", "m.lst", "-i"}, {{"QUILLA_INC", "inc1;inc2"}});
    EXPECT_EQ(r.code, 0) << r.out;
    std::string list = box.Read("m.lst");
    EXPECT_TRUE(Has(list, "0000 01")) << list;
    EXPECT_TRUE(Has(list, "0001 03")) << list;
    // -I prefixes come before the variable's.
    r = box.Run({"src/main.msa", "-Iinc1/", "-l", "n.lst", "-i"}, {{"QUILLA_INC", "inc2"}});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(Has(box.Read("n.lst"), "0000 01"));
    // A line starting with "$" includes the file named by the rest of the line.
    box.Write("src/dollar.msa", "        ASEG\n$def.inc\n        END\n");
    r = box.Run({"src/dollar.msa", "-l", "d.lst", "-i"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(box.Read("d.lst"), "0000 01")) << box.Read("d.lst");
    // The angle-bracket form skips the source folder.
    r = box.Run({"src/main.msa"});
    // With neither -I nor QUILLA_INC there is no folder left to search. A missing include file
    // ends the run with 3, not with the 2 of an ordinary source error.
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_TRUE(Has(r.out, "Error[2]: Failed to open #include file 'lib.inc'")) << r.out;
}

TEST(QuillaDriver, WarningsAndExitCodes) {
    Sandbox box;
    // 23h has its low three bits set to 011, which SRP ignores with warning 403. In e.msa 300
    // exceeds the 255 a byte can hold, which is an error.
    box.Write("w.msa", "        ASEG\n        SRP #23h\n        END\n");
    box.Write("e.msa", "        ASEG\n        LD R1,#300\n        END\n");
    Result r = box.Run({"w.msa"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(box.Exists("w.r18"));
    // -ws changes only the exit code: a warning that otherwise ends with 0 now ends with 1.
    r = box.Run({"w.msa", "-ws"});
    EXPECT_EQ(r.code, 1);
    r = box.Run({"w.msa", "-w", "-o", "w2.r18"});
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(Has(r.out, "Warning["));
    EXPECT_TRUE(Has(r.out, "\nErrors:   0\nWarnings: 0\nBytes: 2\n")) << r.out;
    // The trailing s asks for code 1 on warnings, but 403 is switched off, so no warning is left
    // to count and the code is 0.
    r = box.Run({"w.msa", "-w-403s", "-o", "w3.r18"});
    EXPECT_EQ(r.code, 0);
    // -cW turns the warning into an error, so the code is 2 and no object is written. The new name
    // w4.r18 matters, since w.r18 already exists from the first run.
    r = box.Run({"w.msa", "-cW", "-o", "w4.r18"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r.out, "Error[403]: Value of 3 LSB ignored."));
    EXPECT_FALSE(box.Exists("w4.r18"));
    r = box.Run({"e.msa"});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(box.Exists("e.r18"));
    // With -c! the same out-of-range operand is accepted and the object is written.
    r = box.Run({"e.msa", "-c!"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(box.Exists("e.r18"));
    // -ST silences even the error text, leaving the exit code as the only sign of failure.
    r = box.Run({"e.msa", "-ST", "-o", "e2.r18"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
}

TEST(QuillaDriver, DiagnosticLayout) {
    Sandbox box;
    box.Write("d.msa", "        ASEG\nx:      NOP\nx:      NOP\n        END\n");
    Result r = box.Run({"d.msa"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r.out, "\nx:      NOP\n^\n\"d.msa\",3  Error[42]: Duplicate label:'x'\n")) << r.out;
}

// Five faulty lines exceed the limit of 3 set by -E3. The run is then abandoned with 3 instead of
// ending with the 2 that source errors give.
TEST(QuillaDriver, TooManyErrorsIsFatal) {
    Sandbox box;
    std::string src = "        ASEG\n";
    for (int i = 0; i < 5; ++i) src += "        LD R1,#300\n";
    box.Write("m.msa", src + "        END\n");
    Result r = box.Run({"m.msa", "-E3"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(Has(r.out, "Error[9]: Too many errors encountered (>3)."));
    EXPECT_TRUE(Has(r.out, "Fatal! Execution terminated..."));
}

TEST(QuillaDriver, AgentModeSpeaksTheProtocol) {
    Sandbox box;
    box.Write("a.msa", "        ASEG\n#include \"inc.inc\"\n        LD R1,#300\n#message \"hello\"\n        END\n");
    box.Write("inc.inc", "        NOP\n");
    // The source has an error, so there is no object, yet the include file and the list file must
    // still be reported to the calling program.
    Result r = box.Run({"--IDE2", "a.msa", "-l", "a.lst"});
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_TRUE(Has(r.out, "$$TOOL_BEGIN $$VERSION \"2\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "$$DEP_BEGIN")) << r.out;
    EXPECT_TRUE(Has(r.out, "inc.inc")) << r.out;
    EXPECT_TRUE(Has(r.out, "$$OUT_BEGIN")) << r.out;
    EXPECT_TRUE(Has(r.out, "a.lst")) << r.out;
    EXPECT_TRUE(Has(r.out, "$$TYPE \"11\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "$$TAG \"403\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "Error[403]: Number out of range.")) << r.out;
    EXPECT_TRUE(Has(r.out, "$$TYPE \"3\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "#message: hello")) << r.out;
    // The normal layout sets the faulty line after a blank line, and that pattern must not turn up
    // here.
    EXPECT_FALSE(Has(r.out, "\n\n        LD R1")) << "no plain source echo in agent mode";
    EXPECT_FALSE(box.Exists("a.r18"));
    // A warning alone ends with 1 in agent mode.
    box.Write("w.msa", "        ASEG\n        SRP #23h\n        END\n");
    // Without --IDE2 the same source ends with 0, as WarningsAndExitCodes shows.
    r = box.Run({"--IDE2", "w.msa"});
    EXPECT_EQ(r.code, 1) << r.out;
    // Command-line errors are command-line messages.
    r = box.Run({"--IDE2", "-k", "w.msa"});
    EXPECT_EQ(r.code, 3);
    size_t type12 = r.out.find("$$TYPE \"12\"");
    ASSERT_NE(type12, std::string::npos) << r.out;
    // The search starts at the type tag, so the text has to follow it; the same words printed
    // earlier would not count.
    EXPECT_NE(r.out.find("Error in command line option '-k': No such option", type12), std::string::npos) << r.out;
    // Standard input cannot be read under the build engine.
    r = box.Run({"--IDE2", "-G"});
    EXPECT_EQ(r.code, 3);
}

}  // namespace
}  // namespace quilla_e2e
