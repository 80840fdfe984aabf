/*
 * Checks how command-line words and command files turn into linker options. The Files helper
 * stands in for the disk: its context supplies the directories, hands out texts by full path and
 * notes which files were read. One long command line covers the accepted forms together, a table
 * pins the exact message for each refused one, and the last test exercises the word splitter and
 * the number parser on their own.
 */
#include <gtest/gtest.h>

#include <map>

#include "tools/joinex/JxOptions.h"

namespace joinex {
namespace {

// Command files served from memory.
struct Files {
    std::map<std::string, std::string> texts;
    std::vector<std::string> read;
    // The callbacks hold a pointer to this object, so it must outlive the context and stay where
    // it is while parsing runs.
    OptionContext Context() {
        OptionContext context;
        context.workingDirectory = "/w";
        context.toolkitDir = "/kit/sam8";
        context.readFile = [this](const std::string& path, std::string& text, std::string& error) {
            const auto found = texts.find(path);
            if (found == texts.end()) {
                // This text reappears at the end of the parser's message about a command file it
                // cannot read.
                error = "not there";
                return false;
            }
            text = found->second;
            return true;
        };
        context.onFileRead = [this](const std::string& path) { read.push_back(path); };
        return context;
    }
};

TEST(JxOptions, TheBuildEnginesDebugCommandLine) {
    Files files;
    // The key is the path after $TOOLKIT_DIR$ has been replaced and the backslashes turned into
    // slashes; a lookup under any other spelling fails.
    files.texts["/kit/sam8/config/lnksam8.xcl"] =
        "// placement\n-cSAM8\n-Z(CODE)INTVEC,CODE=0000-7FFF /* code */\n"
        "-Z(DATA)CSTACK+_CSTACK2_SIZE#20-FF\n-D_EXTRA=10\n";
    const Options o = ParseCommandLine(
        {"a.r18", "b.r18", "clsam8xss.r18", "-o", "/p/Debug/Exe/app.d18", "-I$TOOLKIT_DIR$\\LIB\\", "-f",
         "$TOOLKIT_DIR$\\config\\lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=20", "-D_CSTACK_SIZE=0", "-rt",
         "-s", "__program_start", "-e_medium_write=_formatted_write", "-l", "app.map", "-xms", "-Hff",
         "-J2,crc16,,,,1,0", "-Ointel-extended,1=x.a18", "-Rw", "-w12=e", "-z", "-B", "-C"},
        files.Context());
    // Inputs stay as written, while the list file and the extra output below are resolved against
    // the working directory /w.
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.r18", "b.r18", "clsam8xss.r18"}));
    EXPECT_EQ(o.output, "/p/Debug/Exe/app.d18");
    EXPECT_EQ(o.includeDirs, std::vector<std::string>{"/kit/sam8/LIB"});
    EXPECT_EQ(files.read, std::vector<std::string>{"/kit/sam8/config/lnksam8.xcl"});
    EXPECT_EQ(o.core, "SAM8");
    ASSERT_EQ(o.placements.size(), 2u);
    EXPECT_EQ(o.placements[0].typeCode, 1);
    ASSERT_EQ(o.placements[0].segments.size(), 2u);
    EXPECT_EQ(o.placements[0].segments[1].name, "CODE");
    EXPECT_EQ(o.placements[0].ranges[0].end, 0x7FFFu);
    // The # in front of the range asks for placement from the top, and the name after the + is the
    // symbol that gives the size to reserve.
    EXPECT_TRUE(o.placements[1].fromTop);
    EXPECT_EQ(o.placements[1].segments[0].reserve, "_CSTACK2_SIZE");
    EXPECT_EQ(o.placements[1].where, "/kit/sam8/config/lnksam8.xcl(4)");
    ASSERT_EQ(o.defines.size(), 4u);
    // The command file is expanded where -f stands, so its define comes before the three given
    // later on the command line. Values are hexadecimal without a prefix: 10 means 0x10.
    EXPECT_EQ(o.defines[0], (std::pair<std::string, std::uint32_t>{"_EXTRA", 0x10}));
    EXPECT_EQ(o.defines[2], (std::pair<std::string, std::uint32_t>{"_CSTACK2_SIZE", 0x20}));
    EXPECT_EQ(o.format, OutputFormat::Tavro);
    EXPECT_TRUE(o.runtimeIo);
    EXPECT_EQ(o.entryLabel, "__program_start");
    EXPECT_EQ(o.renames[0], (std::pair<std::string, std::string>{"_medium_write", "_formatted_write"}));
    EXPECT_EQ(o.listFile, "/w/app.map");
    EXPECT_EQ(o.listContents, "ms");
    EXPECT_EQ(o.fill, std::optional<std::uint8_t>(0xFF));
    ASSERT_TRUE(o.checksum);
    EXPECT_EQ(o.checksum->size, 2u);
    // The polynomial includes its top bit, hence 0x11021 and not 0x1021.
    EXPECT_EQ(o.checksum->polynomial, 0x11021u);
    ASSERT_EQ(o.extraOutputs.size(), 1u);
    EXPECT_EQ(o.extraOutputs[0].variant, "1");
    EXPECT_EQ(o.extraOutputs[0].path, "/w/x.a18");
    EXPECT_EQ(o.rangeChecks, RangeChecks::Warnings);
    EXPECT_EQ(o.diagnosticLevels.at("w12"), 'e');
    EXPECT_TRUE(o.overlapWarnings && o.forceOutput && o.ignoreStartup);
}

TEST(JxOptions, RefusesWhatItCannotUse) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    // Unlike the reader's tests, the whole message is compared. In "10-1" both numbers are valid,
    // but the end lies below the start.
    const Case cases[] = {
        {{"a.r18", "-Fieee695"}, "unknown output format \"ieee695\""},
        {{"a.r18", "-Oelf=x.elf"}, "unknown output format \"elf\""},
        {{"-q"}, "unknown option \"-q\""},
        {{"-Dnovalue"}, "\"-Dnovalue\" is not of the form -Dsymbol=value"},
        {{"-Dx=zz"}, "the value of \"-Dx=zz\" is not a hexadecimal number"},
        {{"-Z(ROM)A=0-1"}, "unknown memory type \"ROM\" in \"-Z(ROM)A=0-1\""},
        {{"-Z(CODE)A=10-1"}, "\"10-1\" is not an address range start-end in \"-Z(CODE)A=10-1\""},
        {{"-f", "missing.xcl"}, "cannot read command file \"/w/missing.xcl\": not there"},
        {{"-f", "self.xcl"}, "/w/self.xcl(1): command files are nested more than 32 deep at \"/w/self.xcl\""},
        {{"-J3,crc16"}, "\"-J3,crc16\" does not begin with a check-sum size of 1, 2 or 4"},
        {{"-o"}, "option \"-o\" needs a value"},
        {{"-p5"}, "\"-p5\" is not a page length of 10 to 150 lines"},
    };
    for (const Case& c : cases) {
        Files files;
        // A command file that names itself, so that reading it would never end; the nesting limit
        // of 32 stops it with a message.
        files.texts["/w/self.xcl"] = "-f self.xcl";
        try {
            ParseCommandLine(c.words, files.Context());
            ADD_FAILURE() << "accepted " << c.words[0];
        } catch (const OptionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(JxOptions, CommandFileWordsAndNumbers) {
    const auto words = SplitCommandFile("-o \"a b.d18\" // comment\n/* one\ntwo */ x.r18\n");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1].first, "a b.d18");
    EXPECT_EQ(words[2], (std::pair<std::string, int>{"x.r18", 3}));
    EXPECT_EQ(ParseConfigNumber("7FFF"), 0x7FFFu);
    EXPECT_EQ(ParseConfigNumber("0x10"), 0x10u);
    EXPECT_EQ(ParseConfigNumber("20h"), 0x20u);
    // A failed parse gives an empty result, not 0. Nine hexadecimal digits do not fit in 32 bits,
    // and G is not a digit.
    EXPECT_FALSE(ParseConfigNumber(""));
    EXPECT_FALSE(ParseConfigNumber("123456789"));
    EXPECT_FALSE(ParseConfigNumber("1G"));
}

}  // namespace
}  // namespace joinex
