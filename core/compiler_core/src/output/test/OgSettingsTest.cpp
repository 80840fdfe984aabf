/*
 * Checks the settings that steer the output: the values of an untouched object, the format
 * revisions that build on each other, how the setters treat repeated entries, and the letters
 * written for assembler list flags. Each test works on settings objects of its own, so no test
 * depends on another's changes. The fixture adds the captured console of OutputTest, which lets
 * Ending read the message of a call that ends the compilation.
 */
#include <sstream>

#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"

namespace {

class OgSettingsTest : public OutputTest {};

TEST_F(OgSettingsTest, AnUntouchedObjectDescribesAProgramModuleOfTheOldestFormat) {
    const OgSettingsConcrete settings;
    EXPECT_FALSE(settings.revision1 || settings.revision2 || settings.revision3);
    EXPECT_TRUE(settings.objectModule);
    EXPECT_TRUE(settings.listFiles.empty());
    EXPECT_TRUE(settings.engineListFiles.empty());
    EXPECT_TRUE(settings.programModule);
    EXPECT_TRUE(settings.typeInfo);
    EXPECT_FALSE(settings.debugInfo);
    EXPECT_EQ(settings.moduleText, "- not set -");
    EXPECT_EQ(settings.commentPrefix, "//");
    // Bits 0 to 3 can come only from the low field, and the other two are shifted above it. Fields
    // of 0xFF, 0xF and 0xF give 0xFF00 | 0xF0 | 0xF = 0xFFFF.
    EXPECT_EQ((settings.targetWordHigh << 8) | (settings.targetWordMiddle << 4) | settings.targetWordLow, 0xFFFF);
    EXPECT_EQ(settings.processorNumber, -1);
    EXPECT_EQ(settings.debugMode, -1);
    // An ASSERT, because the lines below index the vector and must not run when it is too short.
    ASSERT_EQ(settings.directiveWords.size(), 22u);
    EXPECT_EQ(settings.directiveWords[kOgDirName], "NAME");
    EXPECT_EQ(settings.directiveWords[kOgDirAsegn], "ASEGN");
    EXPECT_EQ(settings.directiveWords[kOgDirMultWeak], "MULTWEAK");
    EXPECT_EQ(settings.directiveWords[kOgDirEqu], "EQU");
    EXPECT_EQ(settings.directiveWords[kOgDirError], "ERROR");
}

TEST_F(OgSettingsTest, RevisionsAccumulateAndAreNeverLowered) {
    struct Case {
        std::vector<int> calls;
        bool r1, r2, r3;
    };
    // A level switches on its own revision and those below it, so {3} sets all three. A later,
    // lower level clears nothing: {2, 1} still has revision 2, and {1, 0} still has revision 1.
    const Case cases[] = {
        {{0}, false, false, false}, {{1}, true, false, false}, {{2, 1}, true, true, false},
        {{3}, true, true, true},    {{1, 0}, true, false, false},
    };
    for (const Case& c : cases) {
        OgSettingsConcrete settings;
        for (int level : c.calls) settings.SetObjectFormatLevel(level);
        EXPECT_EQ(settings.HasObjectFormatLevel(1), c.r1);
        EXPECT_EQ(settings.HasObjectFormatLevel(2), c.r2);
        EXPECT_EQ(settings.HasObjectFormatLevel(3), c.r3);
    }
    OgSettingsConcrete settings;
    // Level 4 has to be refused before anything is stored, so the object must still be without
    // revision 1 afterwards.
    EXPECT_NE(Ending([&] { settings.SetObjectFormatLevel(4); }).find("Unexpected TAVRO version"), std::string::npos);
    EXPECT_FALSE(settings.revision1);
}

TEST_F(OgSettingsTest, SettersKeepOrderBitsAndDeepCopies) {
    OgSettingsConcrete settings;
    // Bit 33 is kept as 1, its remainder modulo 32, while 4 stays 4; that gives the set {1, 4}
    // expected below.
    settings.SetAttributeBit(7, 33);
    settings.SetAttributeBit(7, 4);
    // Header entries are a list and not a map: the repeated key keeps both values, in the order of
    // the calls. The runtime model attribute set twice below keeps only its last value.
    settings.AddHeaderEntry("Source file", "a.c");
    settings.AddHeaderEntry("Source file", "b.c");
    settings.MarkAttribute(2, 9);
    settings.MarkAttribute(2, 300);  // no entry for it: ignored
    settings.SetRuntimeModelAttribute("__rt_version", "1");
    settings.SetRuntimeModelAttribute("__rt_version", "2");
    settings.AddListFile("b.lst", OgListFlags{});
    settings.AddListFile("a.s18", OgListFlags{0, false, true, false});
    settings.AddListFile("b.lst", OgListFlags{3, true, false, true});  // the first request for a file holds

    EXPECT_EQ(settings.attributeBits.at(7), (std::set<std::uint32_t>{1, 4}));
    EXPECT_EQ(settings.headerKeys, (std::vector<std::string>{"Source file", "Source file"}));
    EXPECT_EQ(settings.headerValues, (std::vector<std::string>{"a.c", "b.c"}));
    EXPECT_EQ(settings.attributeTables[2][9], 1);
    EXPECT_EQ(settings.runtimeModel.at("__rt_version"), "2");
    ASSERT_EQ(settings.listFiles.size(), 2u);
    EXPECT_EQ(settings.listFiles[0].fileName, "b.lst");
    EXPECT_EQ(settings.listFiles[0].flags, OgListFlags{});
    EXPECT_EQ(settings.listFiles[1].fileName, "a.s18");

    // The copy is taken before the next two changes, so it must still show the old version and the
    // old directive word. Shared containers would let the changes through.
    OgSettingsConcrete copy = settings;
    settings.SetRuntimeModelAttribute("__rt_version", "3");
    settings.SetDirectiveWord(kOgDirRseg, "SEGMENT");
    EXPECT_EQ(copy.runtimeModel.at("__rt_version"), "2");
    EXPECT_EQ(copy.directiveWords[kOgDirRseg], "RSEG");
    EXPECT_EQ(settings.directiveWords[kOgDirRseg], "SEGMENT");
}

TEST_F(OgSettingsTest, EngineListFlagsWriteTheLettersOfTheSwitchesThatAreOn) {
    struct Case {
        OgAssemblerListFlags flags;
        const char* letters;
    };
    OgAssemblerListFlags all;
    // These four switches are off by default. Turning them on extends "de" to "ademox", with the
    // letters in alphabetical order whatever the order of assignment.
    all.assembledOnly = all.macroDefinitions = all.severalLines = all.crossReference = 1;
    OgAssemblerListFlags none;
    none.listing = none.macroExpansion = none.diagnostics = 0;
    const Case cases[] = {{OgAssemblerListFlags{}, "de"}, {all, "ademox"}, {none, ""}};
    for (const Case& c : cases) {
        std::ostringstream out;
        c.flags.WriteFlags(out);
        EXPECT_EQ(out.str(), c.letters);
    }
}

}  // namespace
