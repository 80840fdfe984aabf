/*
 * Writes small XML description files into a temporary folder, has the flash-loader manager read or
 * merge them, and compares the resulting fields and log messages. The fixture routes the kit's log
 * into a shared list and supplies the value of $PROJ_DIR$. The list has to be emptied before each
 * new expectation, since the tests compare its whole contents or its size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/shellkit/IfArgVarExpander.h"
#include "debugger/flashloader/DkFlashLoaderManager.h"
#include "debugger/kit/DkLog.h"
#include "tests/e2e/ToolRun.h"

// Description files as the manager reads them, without a kernel: its messages go to the kit's
// log sink.

namespace {

// At file scope because the sink is a plain function, which cannot capture the fixture. Entries
// have the form "3:text", with the severity in front.
std::vector<std::string> logged;

void Sink(std::uint32_t severity, const char* text) { logged.push_back(std::to_string(severity) + ":" + text); }

// Answers for exactly one text, "$PROJ_DIR$", and returns false for anything else without touching
// it. The tests don't hand the object to the manager; existing during the test is enough for the
// variable to expand.
class ProjectDir : public IfArgVarExpander {
public:
    explicit ProjectDir(std::string dir) : dir_(std::move(dir)) {}
    bool Expand(std::string& text) override {
        if (text != "$PROJ_DIR$") return false;
        text = dir_;
        return true;
    }

private:
    std::string dir_;
};

class FlashLoaderFile : public ::testing::Test {
protected:
    void SetUp() override {
        logged.clear();
        DkSetLogSink(Sink);
    }
    // Takes the sink out again, so that later messages from other tests don't land in this list.
    void TearDown() override { DkSetLogSink(nullptr); }

    // Puts the body inside the XML prolog and root element. The file name is fixed, so each call
    // replaces the description written before it.
    std::string Write(const std::string& body) {
        box_.Write("loader.xml", "<?xml version=\"1.0\"?>\n<flashloader>\n" + body + "</flashloader>\n");
        return box_.Path("loader.xml");
    }

    e2e::Folder box_{"flash-file"};
    // Must stay declared after box_: members are initialised in declaration order, and this one
    // needs the folder's path.
    ProjectDir project_{box_.Dir()};
};

TEST_F(FlashLoaderFile, AFunctionsLoaderHasItsDefaultsAndBlocksFromTheRangeStart) {
    // The counts are decimal and the blocks are laid end to end from 0x1000: two of 0x400 at
    // 0x1000 and 0x1400, then one of 0x800 at 0x1800. They end at 0x1FFF, so blocks need not fill
    // the range, which runs to 0x2FFF.
    Write("  <kind>functions</kind>\n  <exe>$PROJ_DIR$/f.d18</exe>\n  <page>256</page>\n"
          "  <block>2 0x400</block>\n  <block>1 0x800</block>\n  <range>CODE 1000 2FFF</range>\n");
    FlashLoaderDescription d;
    ASSERT_TRUE(DkReadFlashLoaderFile("$PROJ_DIR$/loader.xml", d));
    EXPECT_EQ(d.kind, FlashLoaderDescription::kFunctions);
    EXPECT_EQ(d.programPath, "$PROJ_DIR$/f.d18");  // expanded when the loader runs
    EXPECT_EQ(d.pageSize, 256u);
    // The file has neither a filler nor a checks element, so this value and the next are the
    // defaults.
    EXPECT_EQ(d.filler, 0xFF);
    EXPECT_TRUE(d.checks);
    EXPECT_TRUE(d.hasRange);
    EXPECT_EQ(d.segmentName, "CODE");
    ASSERT_EQ(d.blocks.size(), 3u);
    EXPECT_EQ(d.blocks[0].start, 0x1000u);
    EXPECT_EQ(d.blocks[1].start, 0x1400u);
    EXPECT_EQ(d.blocks[2].start, 0x1800u);
    EXPECT_EQ(d.blocks[2].size, 0x800u);
    EXPECT_TRUE(logged.empty());
}

// Every file the manager cannot use is refused with 21594 naming the expanded path; a path that
// cannot be expanded with 21595 naming it as given.
TEST_F(FlashLoaderFile, UnusableFilesAreRefusedWithTheirPath) {
    const std::string functions = "  <kind>functions</kind>\n  <exe>f.d18</exe>\n";
    // Together with `functions` this makes a complete description. A case that appends one more
    // element to both is therefore refused for that element alone, such as a filler of 256, one
    // more than a byte holds.
    const std::string ok = "  <page>16</page>\n  <block>1 0x100</block>\n  <range>CODE 0 FF</range>\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unknown kind", "  <kind>other</kind>\n  <exe>f.d18</exe>\n"},
        {"no exe", "  <kind>standalone</kind>\n"},
        {"no page", functions + "  <block>1 0x100</block>\n  <range>CODE 0 FF</range>\n"},
        {"page 0", functions + "  <page>0</page>\n  <block>1 0x100</block>\n  <range>CODE 0 FF</range>\n"},
        {"no block", functions + "  <page>16</page>\n  <range>CODE 0 FF</range>\n"},
        {"no range", functions + "  <page>16</page>\n  <block>1 0x100</block>\n"},
        {"bad block", functions + "  <page>16</page>\n  <block>one 0x100</block>\n  <range>CODE 0 FF</range>\n"},
        {"bad filler", functions + ok + "  <filler>256</filler>\n"},
        {"bad checks", functions + ok + "  <checks>maybe</checks>\n"},
        {"bad range", "  <kind>standalone</kind>\n  <exe>s.d18</exe>\n  <range>CODE x y</range>\n"},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        logged.clear();
        Write(body);
        FlashLoaderDescription d;
        EXPECT_FALSE(DkReadFlashLoaderFile("$PROJ_DIR$/loader.xml", d));
        // Comparing the whole list also proves that a refusal logs exactly one message. The path
        // in it comes from the folder, while the call used $PROJ_DIR$.
        EXPECT_EQ(logged, std::vector<std::string>{"3:The flash loader description " + box_.Path("loader.xml") +
                                                   " is not valid."});
    }
    logged.clear();
    // The elements inside would do for a standalone loader; the wrong root element is what gets
    // the file refused. The missing file below it must log a message too, hence two.
    box_.Write("other.xml", "<?xml version=\"1.0\"?>\n<loader><kind>standalone</kind><exe>s</exe></loader>\n");
    FlashLoaderDescription d;
    EXPECT_FALSE(DkReadFlashLoaderFile(box_.Path("other.xml"), d));
    EXPECT_FALSE(DkReadFlashLoaderFile(box_.Path("missing.xml"), d));
    EXPECT_EQ(logged.size(), 2u);
    logged.clear();
    EXPECT_FALSE(DkReadFlashLoaderFile("$NO_SUCH_DIR$/loader.xml", d));
    EXPECT_EQ(logged, std::vector<std::string>{"3:The path $NO_SUCH_DIR$/loader.xml cannot be expanded."});
}

// A command line's description naming a file: its arguments and macro file replace the file's,
// the file's range stays. A description of its own is taken as it is, unless it is a functions
// loader without pages.
TEST_F(FlashLoaderFile, ACommandLineDescriptionMayNameAFile) {
    Write("  <kind>standalone</kind>\n  <exe>s.d18</exe>\n  <args>from file</args>\n  <macro>file.mac</macro>\n"
          "  <range>CODE 100 1FF</range>\n");
    DkFlashLoaderManager manager([](const char*) { return 0; }, true);
    FlashLoaderDescription given;
    // The program path names a description file here, and the merge has to replace it with the
    // file's own exe, s.d18.
    given.programPath = box_.Path("loader.xml");
    given.arguments = "from\ncommand line";
    // Differs from the file's range on purpose: the merged loader must come out with 0x100 to
    // 0x1FF, not 0 to 0xFFFF.
    ASSERT_TRUE(ParseFlashRange(given, "CODE 0 FFFF"));
    EXPECT_TRUE(manager.AddLoader(given));
    FlashLoaderDescription plain;
    plain.programPath = "plain.d18";
    EXPECT_TRUE(manager.AddLoader(plain));
    FlashLoaderDescription pageless;
    pageless.kind = FlashLoaderDescription::kFunctions;
    pageless.programPath = "pageless.d18";
    EXPECT_FALSE(manager.AddLoader(pageless));
    // One message in total, so the two loaders accepted before logged nothing.
    EXPECT_EQ(logged, std::vector<std::string>{"3:The flash loader description pageless.d18 is not valid."});
    // The refused loader must not be in the list. The check stops the test here if the count is
    // wrong, before the entries are indexed.
    ASSERT_EQ(manager.Descriptions().size(), 2u);
    const FlashLoaderDescription& merged = manager.Descriptions()[0];
    EXPECT_EQ(merged.programPath, "s.d18");
    EXPECT_EQ(merged.arguments, "from\ncommand line");
    EXPECT_EQ(merged.macroPath, "file.mac");
    EXPECT_EQ(merged.rangeStart, 0x100u);
    EXPECT_EQ(merged.rangeEnd, 0x1FFu);
    EXPECT_EQ(manager.Descriptions()[1].programPath, "plain.d18");
    // "$FLASH_LOADER_PATH$" is empty until a standalone loader has run; "$FLASH_FILEPATH$" is
    // unknown until a loader has an input.
    std::string text = "$FLASH_LOADER_PATH$";
    EXPECT_TRUE(manager.Expand(text));
    EXPECT_EQ(text, "");
    text = "$FLASH_FILEPATH$";
    EXPECT_FALSE(manager.Expand(text));
}

}  // namespace
