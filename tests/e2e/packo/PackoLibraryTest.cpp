/*
 * Each test gets a fresh box in which four small assembler modules are assembled and three of them
 * packed into lib/mine.r18; app stays outside as the module that is linked directly. One test
 * links app against that library and checks the map and the exact output bytes to see which
 * members were taken. The other gives packo inputs it must refuse and checks that existing files
 * keep their content and no output appears. Both depend on the set-up having succeeded, since they
 * reuse its object files, library and member list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/e2e/joinex/LinkRun.h"

// packo builds libraries from quilla's modules; joinex takes a library module only when a
// linked module refers to one of its symbols.

namespace {

using link_e2e::Result;
using link_e2e::Sandbox;

class PackoLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        box_.Write("app.msa",
                   "        NAME app\n        PUBLIC main\n        EXTERN used\n        RSEG CODE\n"
                   "main:   CALL used\n        END main\n");
        box_.Write("used.msa", "        NAME used\n        PUBLIC used\n        RSEG CODE\nused:   RET\n        END\n");
        box_.Write("unused.msa",
                   "        NAME unused\n        PUBLIC unused\n        RSEG CODE\nunused: NOP\n        NOP\n        END\n");
        box_.Write("CSTARTUP.msa",
                   "        NAME CSTARTUP\n        PUBLIC __program_start\n        EXTERN main\n        RSEG CODE\n"
                   "__program_start: JP main\n        END\n");
        // Code starts at 0100, which fixes the bytes the link test expects: main's three-byte CALL
        // at 0100, used's RET at 0103 and the start-up JP at 0104. Changing the range or an
        // instruction changes them.
        box_.Write("lnk.xcl", "-Z(CODE)CODE=0100-0FFF\n");
        for (const char* name : {"app", "used", "unused", "CSTARTUP"}) {
            const Result r = box_.Tool("quilla", {std::string(name) + ".msa"});
            ASSERT_EQ(r.code, 0) << r.out;
        }
        std::filesystem::create_directory(box_.Path("lib"));
        // The list mixes LF and CRLF line ends on purpose: packo must read the same kind of name
        // from both.
        box_.Write("members.txt", "used.r18\nunused.r18\r\nCSTARTUP.r18\n");
        const Result r = box_.Tool("packo", {"-x", "members.txt", "-o", "lib/mine.r18"});
        ASSERT_EQ(r.code, 0) << r.out;
    }
    std::string Map() const { return box_.Read("out.map"); }

    Sandbox box_;
};

// Nothing in app refers to CSTARTUP; the entry label given with -s is what pulls it in.
TEST_F(PackoLibrary, OnlyReferredMembersAreLinked) {
    const Result r = box_.Tool("joinex", {"app.r18", "mine.r18", "-Ilib", "-f", "lnk.xcl", "-s", "__program_start",
                                          "-Fraw-binary", "-o", "out.bin", "-l", "out.map"});
    ASSERT_EQ(r.code, 0) << r.out;
    // The "NAME : " prefix matters, as a search for "used" alone would also match "unused".
    EXPECT_NE(Map().find("LIBRARY MODULE, NAME : used"), std::string::npos) << Map();
    EXPECT_NE(Map().find("LIBRARY MODULE, NAME : CSTARTUP"), std::string::npos) << Map();
    EXPECT_EQ(Map().find("unused"), std::string::npos) << Map();
    // main (CALL used), used (RET), the start-up code (JP main).
    EXPECT_EQ(box_.Read("out.bin"), std::string("\xF6\x01\x03\xAF\x8D\x01\x00", 7));

    // -C leaves the library's start-up code out: the entry label is then undefined.
    const Result without = box_.Tool("joinex", {"app.r18", "lib/mine.r18", "-f", "lnk.xcl", "-s", "__program_start", "-C",
                                                "-o", "c.a18"});
    EXPECT_EQ(without.code, 2);
    EXPECT_NE(without.out.find("The entry label \"__program_start\" is not defined"), std::string::npos) << without.out;
}

TEST_F(PackoLibrary, RefusesDamagedInputsAndItsOwnInputAsOutput) {
    const std::string library = box_.Read("lib/mine.r18");
    Result r = box_.Tool("packo", {"used.r18", "lib/mine.r18", "-o", "lib/mine.r18"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("is also an input"), std::string::npos) << r.out;
    // Unchanged content shows that the refusal comes before the output is opened for writing.
    EXPECT_EQ(box_.Read("lib/mine.r18"), library);

    // The command file is an input as well.
    const std::string members = box_.Read("members.txt");
    // The "./" spells the same file differently, so comparing the two names as text would miss the
    // clash.
    r = box_.Tool("packo", {"-x", "members.txt", "-o", "./members.txt"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("is also an input"), std::string::npos) << r.out;
    EXPECT_EQ(box_.Read("members.txt"), members);

    // What is not a regular file is refused without waiting on it or reading it for ever.
    ASSERT_EQ(::mkfifo(box_.Path("fifo").c_str(), 0600), 0);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"used.r18", "fifo"}, {"used.r18", "/dev/zero"}, {"-x", "fifo"}, {"-x", "/dev/zero"}}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-o", "new.r18"});
        r = box_.Tool("packo", all);
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
        EXPECT_FALSE(box_.Exists("new.r18"));
    }

    // The first 20 bytes of a good module make a truncated one.
    box_.Write("broken.r18", box_.Read("used.r18").substr(0, 20));
    r = box_.Tool("packo", {"used.r18", "broken.r18", "-o", "new.r18"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("Bad object file \"" + box_.Path("broken.r18") + "\""), std::string::npos) << r.out;
    EXPECT_FALSE(box_.Exists("new.r18"));

    r = box_.Tool("packo", {"--IDE2", "used.r18", "-o", "ide.r18"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(box_.Path("ide.r18")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("$$TOOL_EXIT"), std::string::npos) << r.out;
}

}  // namespace
