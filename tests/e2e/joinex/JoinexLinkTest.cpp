/*
 * Runs the assembler and the linker as separate programs in a sandbox folder and judges them by
 * exit code, messages and the files they leave. The fixture assembles two small modules that refer
 * to each other; a test links these, or adds modules and link scripts of its own. A link that
 * succeeds, even with warnings, exits with 0, and a refused one with 2. Most expected bytes and
 * addresses follow from the fixture's code being placed at 0x1000, so a change to its sources
 * shifts many expectations.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/e2e/FileSafety.h"
#include "tests/e2e/joinex/LinkRun.h"

// joinex on modules that quilla assembles: the formats read back by objcopy, the errors that
// keep the output from being written, and the build engine's protocol.

namespace {

using link_e2e::Result;
using link_e2e::Sandbox;

// Seven bytes: LD at 0x1000, CALL at 0x1002 and JR at 0x1005. The jump's displacement counts from
// the next instruction: 0x1007 - 5 is 0x1002, the address of loop, hence the byte FB. END main
// names the program's entry.
constexpr const char* kMain =
    "        NAME    main\n"
    "        PUBLIC  main\n"
    "        EXTERN  helper\n"
    "        RSEG    CODE\n"
    "main:   LD      R0,#0\n"
    "loop:   CALL    helper\n"
    "        JR      loop\n"
    "        END     main\n";
// Ten bytes from 0x1007 to 0x1010, which brings the image to 17 (0x11). The data after RET makes
// the linker fill in whole addresses as well as their single high and low bytes, and main is an
// address from the other module.
constexpr const char* kHelper =
    "        NAME    helper\n"
    "        PUBLIC  helper\n"
    "        EXTERN  main\n"
    "        RSEG    CODE\n"
    "helper: XOR     R0,#1\n"
    "        RET\n"
    "        DW      main, helper\n"
    "        DB      HIGH(helper), LOW(helper)\n"
    "        END\n";
// The bytes at 0x1000: main (LD, CALL helper, JR loop), then helper (XOR, RET, the data).
const std::string kImage("\x0C\x00\xF6\x10\x07\x8B\xFB\xB6\xC0\x01\xAF\x10\x00\x10\x07\x10\x07", 17);

// Provides main.r18, helper.r18 and the script lnk.xcl, freshly made for each test. The tests add
// their own files to the same folder under other names.
class JoinexLink : public ::testing::Test {
protected:
    void SetUp() override {
        box_.Write("main.msa", kMain);
        box_.Write("helper.msa", kHelper);
        box_.Write("lnk.xcl", "-Z(CODE)CODE=1000-1FFF\n");
        for (const char* name : {"main", "helper"}) {
            const Result r = box_.Tool("quilla", {std::string(name) + ".msa", "-r"});
            ASSERT_EQ(r.code, 0) << r.out;
        }
    }
    // Puts the two modules and the script before the caller's arguments. The result is returned
    // unchecked, so the same helper serves links that should fail.
    Result Link(std::vector<std::string> args) const {
        std::vector<std::string> all{"main.r18", "helper.r18", "-f", "lnk.xcl"};
        all.insert(all.end(), args.begin(), args.end());
        return box_.Tool("joinex", all);
    }
    // Has objcopy turn a text format into plain bytes. Its binary output starts at the lowest
    // address used, so the code at 0x1000 comes out without 0x1000 bytes in front of it and can be
    // compared with kImage directly.
    std::string Binary(const std::string& file, const std::string& format) const {
        const Result r = box_.Run("objcopy", {"-I", format, "-O", "binary", file, file + ".bin"});
        EXPECT_EQ(r.code, 0) << r.out;
        return box_.Read(file + ".bin");
    }

    Sandbox box_;
};

TEST_F(JoinexLink, EveryTextFormatReadsBackToTheSameBytes) {
    struct Case {
        const char* format;
        const char* objcopy;
    };
    // Pairs each joinex format with the objcopy name that reads it. The variants of one family
    // share a reader, since objcopy takes the record types from the file itself.
    const Case cases[] = {{"intel-extended", "ihex"}, {"intel-standard", "ihex"}, {"motorola", "srec"},
                          {"motorola-s19", "srec"},   {"motorola-s28", "srec"},   {"motorola-s37", "srec"}};
    for (const Case& c : cases) {
        const std::string out = std::string("out-") + c.format;
        const Result r = Link({"-F" + std::string(c.format), "-o", out});
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(Binary(out, c.objcopy), kImage) << c.format;
    }
    ASSERT_EQ(Link({"-Fraw-binary", "-o", "out.bin"}).code, 0);
    EXPECT_EQ(box_.Read("out.bin"), kImage);
    // The entry of main's end record ends the Intel file.
    EXPECT_NE(box_.Read("out-intel-extended").find(":0400000300001000E9\n:00000001FF\n"), std::string::npos);
}

// The 4 in --image_input is the alignment. The code ends at 0x1010, so the image moves from 0x1011
// up to 0x1014, and the three bytes between come out as zeros in the raw file.
TEST_F(JoinexLink, ARawImageIsLinkedAsASegmentWithItsSymbol) {
    box_.Write("img.bin", std::string("\xDE\xAD\xBE", 3));
    box_.Write("img.xcl", "-Z(CODE)CODE,IMAGE=1000-1FFF\n");
    const Result r = box_.Tool("joinex", {"main.r18", "helper.r18", "-f", "img.xcl", "--image_input=img.bin,image_start,IMAGE,4",
                                          "-Fraw-binary", "-o", "out.bin", "-l", "out.map", "-xe"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(box_.Read("out.bin"), kImage + std::string(3, '\0') + "\xDE\xAD\xBE");
    EXPECT_NE(box_.Read("out.map").find("image_start                    1014"), std::string::npos) << box_.Read("out.map");
}

// A NOROOT part is linked only when a linked part refers to it: by an external (helper2 from
// main2), by a local label in another segment (inner from helper2), or not at all (spare).
TEST_F(JoinexLink, NorootPartsAreLinkedOnlyWhenReferredTo) {
    box_.Write("main2.msa", "        NAME main2\n        EXTERN helper2\n        RSEG CODE\nmain:   CALL helper2\n"
                            "        JR main\n        END main\n");
    box_.Write("helper2.msa", "        NAME helper2\n        PUBLIC helper2\n        RSEG CODE:NOROOT\n"
                              "helper2: CALL inner\n        RET\n        RSEG AUX:CODE:NOROOT\ninner:  NOP\n        RET\n"
                              "        END\n");
    box_.Write("spare.msa", "        NAME spare\n        PUBLIC spare\n        RSEG CODE:NOROOT\nspare:  XOR R0,#1\n"
                            "        RET\n        END\n");
    box_.Write("aux.xcl", "-Z(CODE)CODE,AUX=1000-1FFF\n");
    for (const char* name : {"main2", "helper2", "spare"}) {
        const Result r = box_.Tool("quilla", {std::string(name) + ".msa", "-r"});
        ASSERT_EQ(r.code, 0) << r.out;
    }
    // spare stands between the two others on purpose. If its four bytes were linked, they would
    // take 0x1005 and push helper2 to 0x1009, and the addresses in the calls would change.
    const Result r = box_.Tool("joinex", {"main2.r18", "spare.r18", "helper2.r18", "-f", "aux.xcl", "-Fraw-binary",
                                          "-o", "out.bin", "-l", "out.map"});
    ASSERT_EQ(r.code, 0) << r.out;
    // main2 (CALL 1005, JR), helper2 (CALL 1009, RET), then AUX: inner (NOP, RET). No spare.
    EXPECT_EQ(box_.Read("out.bin"), std::string("\xF6\x10\x05\x8B\xFB\xF6\x10\x09\xAF\xFF\xAF", 11));
    const std::string map = box_.Read("out.map");
    EXPECT_NE(map.find("left out"), std::string::npos) << map;
    // The blanks after the name limit the search to a padded entry, so the map may still name
    // spare among the parts left out.
    EXPECT_EQ(map.find("spare      "), std::string::npos) << map;
}

// The two outputs have different names, so the files could not be equal if the output's name were
// written into them. The size check keeps two empty reads from counting as equal.
TEST_F(JoinexLink, TheSameInputsGiveTheSameBytes) {
    ASSERT_EQ(Link({"-r", "-o", "a.d18"}).code, 0);
    ASSERT_EQ(Link({"-r", "-o", "b.d18"}).code, 0);
    EXPECT_GT(box_.Read("a.d18").size(), 100u);
    EXPECT_EQ(box_.Read("a.d18"), box_.Read("b.d18"));
}

TEST_F(JoinexLink, ErrorsWriteNoOutputUnlessForced) {
    box_.Write("dup.msa", "        NAME dup\n        PUBLIC helper\n        RSEG CODE\nhelper: NOP\n        END\n");
    box_.Write("ext.msa", "        NAME ext\n        EXTERN nowhere\n        RSEG CODE\n        CALL nowhere\n        END\n");
    // JR has a displacement of one byte and reaches about 128 bytes either way. With OTHER at
    // 0x3000 and main at 0x1000 the distance is some 0x2000 bytes.
    box_.Write("distant.msa", "        NAME distant\n        EXTERN main\n        RSEG OTHER:CODE\n        JR main\n        END\n");
    // The two NOPs fill 0x1100 and 0x1101, and the single NOP of abs2 falls on 0x1101, so the
    // segments share exactly one byte.
    box_.Write("abs1.msa", "        NAME abs1\n        ASEGN FIXED1:CODE,1100h\n        NOP\n        NOP\n        END\n");
    box_.Write("abs2.msa", "        NAME abs2\n        ASEGN FIXED2:CODE,1101h\n        NOP\n        END\n");
    box_.Write("rt1.msa", "        NAME rt1\n        RTMODEL \"__core\",\"sam8\"\n        END\n");
    box_.Write("rt2.msa", "        NAME rt2\n        RTMODEL \"__core\",\"sam8x\"\n        END\n");
    for (const char* name : {"dup", "ext", "distant", "abs1", "abs2", "rt1", "rt2"}) ASSERT_EQ(box_.Tool("quilla", {std::string(name) + ".msa"}).code, 0);
    // The range holds 16 bytes, one fewer than the 17 the two modules need.
    box_.Write("small.xcl", "-Z(CODE)CODE=1000-100F\n");
    box_.Write("far.xcl", "-Z(CODE)CODE=1000-1FFF\n-Z(CODE)OTHER=3000-3100\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"main.r18", "helper.r18", "dup.r18", "-f", "lnk.xcl"}, "Error[e10]: Duplicate definitions of \"helper\""},
        {{"main.r18", "helper.r18", "ext.r18", "-f", "lnk.xcl"}, "Error[e11]: Undefined external \"nowhere\""},
        {{"main.r18", "helper.r18", "-f", "small.xcl"}, "Segment CODE (size 0x11) does not fit in the rest"},
        {{"main.r18", "helper.r18", "abs1.r18", "abs2.r18", "-f", "lnk.xcl"},
         "Error[e13]: Segments FIXED1 (0x1100-0x1101) and FIXED2 (0x1101-0x1101) overlap"},
        {{"main.r18", "helper.r18", "distant.r18", "-f", "far.xcl"}, "PC offset out of range"},
        {{"main.r18", "helper.r18", "rt1.r18", "rt2.r18", "-f", "lnk.xcl"},
         "Error[e16]: Runtime model attribute \"__core\" is \"sam8\""},
        {{"main.r18", "helper.r18", "-f", "lnk.xcl", "-Fieee695"}, "unknown output format \"ieee695\""},
        {{"main.r18", "-f", "lnk.xcl", "-s", "nolabel"}, "Error[e19]: The entry label \"nolabel\" is not defined"},
    };
    // Each case runs twice with the same output name: first plainly, when no file may appear, then
    // with -B, which writes the file in spite of the error. The plain run has to come first,
    // because its check needs the name to be free.
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out.a18"});
        const Result r = box_.Tool("joinex", args);
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_FALSE(box_.Exists("out.a18")) << c.message;
        args.push_back("-B");
        const Result forced = box_.Tool("joinex", args);
        // An unknown format cannot be forced, since there is no way to write it. Comparing with a
        // std::string compares the text and not the pointers.
        const bool fatal = c.message == std::string("unknown output format \"ieee695\"");
        EXPECT_EQ(box_.Exists("out.a18"), !fatal) << c.message;
        // Clears the name for the next case. Where no file was written, remove just returns false.
        std::filesystem::remove(box_.Path("out.a18"));
    }
    // Overlaps can be made warnings; relocatable segments are placed around absolute ones.
    const Result overlap =
        box_.Tool("joinex", {"main.r18", "abs1.r18", "abs2.r18", "helper.r18", "-f", "lnk.xcl", "-z", "-o", "z.a18"});
    EXPECT_EQ(overlap.code, 0) << overlap.out;
    EXPECT_NE(overlap.out.find("Warning[w102]: Segments FIXED1"), std::string::npos) << overlap.out;
    // Range checks can be made warnings or turned off.
    EXPECT_EQ(box_.Tool("joinex", {"main.r18", "helper.r18", "distant.r18", "-f", "far.xcl", "-Rw", "-o", "w.a18"}).code, 0);
    EXPECT_EQ(box_.Tool("joinex", {"main.r18", "helper.r18", "distant.r18", "-f", "far.xcl", "-R", "-o", "r.a18"}).out.find("Range"),
              std::string::npos);
}

// The output name must be checked before the file is opened for writing, or the module would be
// lost even though the link fails. The comparison with the earlier bytes shows that it is intact.
TEST_F(JoinexLink, AnOutputThatIsAnInputIsRefused) {
    const std::string before = box_.Read("helper.r18");
    const Result r = Link({"-o", "helper.r18"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("Error[e20]: The output file"), std::string::npos) << r.out;
    EXPECT_EQ(box_.Read("helper.r18"), before);
}

TEST_F(JoinexLink, AFailedLinkKeepsEveryOldOutputAndWritesNone) {
    box_.Write("far.msa", "        NAME remote\n        RSEG REMOTE:CODE\n        NOP\n        END\n");
    ASSERT_EQ(box_.Tool("quilla", {"far.msa"}).code, 0);
    // REMOTE lies 0x1000000 bytes above CODE, so a raw file, which has no addresses and must fill
    // the gap, would need more than 16 MiB for a handful of code bytes.
    box_.Write("far.xcl", "-Z(CODE)CODE=1000-1FFF\n-Z(CODE)REMOTE=1001000-1001FFF\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        // The last output fails: the ones before it are not written either.
        {{"main.r18", "helper.r18", "-f", "lnk.xcl", "-l", "nowhere/out.map"}, "Cannot write the output file"},
        {{"main.r18", "helper.r18", "-f", "lnk.xcl", "-Ointel-standard=helper.r18"}, "Error[e20]: The output file"},
        {{"main.r18", "helper.r18", "-f", "lnk.xcl", "-Oraw-binary=extra.bin", "-l", "out.map", "far.r18", "-f",
          "far.xcl"},
         "too large for a raw binary file"},
        // A device that cannot take the bytes.
        {{"main.r18", "helper.r18", "-f", "lnk.xcl", "-Omotorola=full.s28"}, "No space left on device"},
    };
    for (const Case& c : cases) {
        // Old contents are put back before every case, so each one starts from the same folder
        // whatever the case before it did.
        box_.Write("out.a18", "old output");
        box_.Write("extra.bin", "old extra");
        box_.Write("out.map", "old map");
        // The link has to go first because create_symlink throws when the name exists. remove
        // deletes the link itself and not the device behind it. Writes to /dev/full fail with the
        // error for a full disk, which makes the failure come while bytes are being written.
        std::filesystem::remove(box_.Path("full.s28"));
        std::filesystem::create_symlink("/dev/full", box_.Path("full.s28"));
        // Taken after the old outputs and the link are in place, so an equal snapshot afterwards
        // covers outputs and inputs alike, including helper.r18, which one case names as an
        // output.
        const auto before = e2e_files::Snapshot(box_.Dir());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out.a18"});
        const Result r = box_.Tool("joinex", args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(e2e_files::Snapshot(box_.Dir()), before);
    }
}

// Opening a FIFO that has no writer blocks, and /dev/zero never ends. The kind of file must
// therefore be checked before reading, or the link would hang instead of failing. The last case
// does the same with the link script.
TEST_F(JoinexLink, InputsThatAreNoRegularFilesAreRefused) {
    ASSERT_EQ(::mkfifo(box_.Path("fifo.r18").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", box_.Path("zero.r18"));
    std::filesystem::create_symlink("/dev/zero", box_.Path("zero.xcl"));
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"main.r18", "fifo.r18", "-f", "lnk.xcl"},
             {"main.r18", "zero.r18", "-f", "lnk.xcl"},
             {"main.r18", "helper.r18", "-f", "zero.xcl"},
         }) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-o", "out.a18"});
        const Result r = box_.Tool("joinex", all);
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
        EXPECT_FALSE(box_.Exists("out.a18"));
    }
}

// A fill of four gigabytes of program memory names no target: refused before any byte is made.
TEST_F(JoinexLink, AFillLargerThanAnyMemoryIsRefused) {
    // The range has 0xFFFFFFFF + 1 = 4294967296 bytes. That is one more than 32 bits can hold, so
    // a size computed in 32 bits would wrap to 0 and the limit would not be noticed.
    box_.Write("huge.xcl", "-Z(CODE)CODE=0-FFFFFFFF\n");
    const Result r = box_.Tool("joinex", {"main.r18", "helper.r18", "-f", "huge.xcl", "-HFF", "-Fintel-extended", "-o", "out.a18"});
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("-H would fill 4294967296 bytes of program memory"), std::string::npos) << r.out;
    EXPECT_FALSE(box_.Exists("out.a18"));
    // A fill the size of a real memory is made.
    box_.Write("real.xcl", "-Z(CODE)CODE=1000-1FFF\n");
    const Result filled = box_.Tool("joinex", {"main.r18", "helper.r18", "-f", "real.xcl", "-HFF", "-Fraw-binary", "-o", "out.bin"});
    EXPECT_EQ(filled.code, 0) << filled.out;
    // The range 1000-1FFF has 4096 bytes; after the 17 of the image the remaining 4079 are FF.
    EXPECT_EQ(box_.Read("out.bin"), kImage + std::string(0x1000 - kImage.size(), '\xFF'));
}

// A program for a known core that names no entry, or that the core cannot start since nothing
// is at its reset address, links with a warning that says how C programs link.
TEST_F(JoinexLink, AProgramThatCannotStartIsWarnedOf) {
    box_.Write("noentry.msa", "        NAME noentry\n        RSEG CODE\n        NOP\n        END\n");
    ASSERT_EQ(box_.Tool("quilla", {"noentry.msa"}).code, 0);
    // Places the code at 0x100, the reset address that the last case's warning names, so that
    // programs linked with this script have something there.
    box_.Write("reset.xcl", "-Z(CODE)CODE=0100-1FFF\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> warnings;
    };
    // Without -c the core is unknown and neither warning is given, even for a module with no
    // entry. The last two cases each miss one condition: noentry sits at 0x100 but names no entry,
    // while main names one but sits at 0x1000.
    const Case cases[] = {
        {{"main.r18", "helper.r18", "-f", "lnk.xcl"}, {}},
        {{"main.r18", "helper.r18", "-f", "reset.xcl", "-cSAM8"}, {}},
        {{"noentry.r18", "-f", "lnk.xcl"}, {}},
        {{"noentry.r18", "-f", "reset.xcl", "-cSAM8"},
         {"Warning[w103]: The program has no entry: no module names one and -s gives none (C programs link with -s "
          "__program_start)"}},
        {{"main.r18", "helper.r18", "-f", "lnk.xcl", "-cSAM8"},
         {"Warning[w105]: Nothing is placed at the reset address 0x100, where the processor starts"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out.a18"});
        const Result r = box_.Tool("joinex", args);
        EXPECT_EQ(r.code, 0) << r.out;
        for (const std::string& warning : c.warnings) EXPECT_NE(r.out.find(warning), std::string::npos) << r.out;
        // The summary "Warnings: none" must appear exactly when the case expects no warning, so an
        // unexpected one fails the test too.
        EXPECT_EQ(r.out.find("Warnings: none") != std::string::npos, c.warnings.empty()) << r.out;
    }
}

// The names are given relative to the folder, yet the output is searched for the paths that
// box_.Path makes of them. The script counts as a dependency like the modules, and the map as an
// output like the program.
TEST_F(JoinexLink, TheBuildEngineHearsDependenciesOutputsAndTheEnd) {
    const Result r = box_.Tool("joinex", {"--IDE2", "main.r18", "helper.r18", "-f", "lnk.xcl", "-o", "out.a18", "-l", "out.map"});
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* name : {"main.r18", "helper.r18", "lnk.xcl", "out.a18", "out.map"})
        EXPECT_NE(r.out.find(box_.Path(name)), std::string::npos) << name << "\n" << r.out;
    EXPECT_NE(r.out.find("$$TOOL_EXIT"), std::string::npos) << r.out;
    const std::string map = box_.Read("out.map");
    // The map lists the CODE part of each module by itself: main's seven bytes end at 0x1006 and
    // helper follows at 0x1007.
    EXPECT_NE(map.find("CODE                  1000 - 1006 (0x7 bytes)"), std::string::npos) << map;
    EXPECT_NE(map.find("helper                       1007"), std::string::npos) << map;
}

}  // namespace
