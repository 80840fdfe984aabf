/*
 * Checks reading, editing and saving of ini text. Most tests hand text straight to Parse and
 * compare the results of Get, the name lists or Text; the last one goes through Load and Save on
 * disk. Edits must keep lines they do not concern, and an entry that would read back differently
 * is refused.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include "platform/test/TempFolder.h"

namespace {

using platform::IniFile;

// Holds the awkward cases on purpose: CRLF ends, padding, quotes, a repeated key, a line without
// equals and a repeated section. For both repeats the first one counts.
const char* const kDeviceFile =
    "; device description\r\n"
    "[CpuCore]\r\n"
    "  Core =  sam8xrc  \r\n"
    "[Memory]\r\n"
    "Memory0 = 0x0000 0x7FFF ROM\r\n"
    "memory0 = shadowed by the first\r\n"
    "Quoted = \"  padded  \"\r\n"
    "Single='x'\r\n"
    "Empty=\r\n"
    "a line without equals\r\n"
    "[ cpucore ]\r\n"
    "Core=second section of the same name is not read\r\n"
    "[Numbers]\r\n"
    "Neg = -42abc\r\n"
    "Plus=+7\r\n"
    "Word = abc\r\n";

TEST(IniFile, ReadsByThePrivateProfileRules)
{
    IniFile ini("unused.ini");
    ini.Parse(kDeviceFile);
    struct Case { const char* section; const char* key; std::optional<std::string> value; };
    const Case cases[] = {
        {"CpuCore", "Core", "sam8xrc"},
        {"CPUCORE", "core", "sam8xrc"},
        {"Memory", "MEMORY0", "0x0000 0x7FFF ROM"},
        {"Memory", "Quoted", "  padded  "},
        {"Memory", "Single", "x"},
        {"Memory", "Empty", ""},
        {"Memory", "a line without equals", std::nullopt},
        {"Memory", "Core", std::nullopt},
        {"Missing", "Core", std::nullopt},
        {" Memory ", " Memory0 ", "0x0000 0x7FFF ROM"},
    };
    // Names are trimmed and compared without case. Values are trimmed before one pair of quotes is
    // removed, which is why the blanks inside "  padded  " survive.
    for (const Case& c : cases)
        EXPECT_EQ(ini.Get(c.section, c.key), c.value) << c.section << "/" << c.key;

    // Reading stops at the first character that is no digit, so "-42abc" gives -42 and "abc" gives
    // 0. The default 65001 is returned only when the key is missing.
    EXPECT_EQ(ini.GetInt("Numbers", "Neg", 65001), -42);
    EXPECT_EQ(ini.GetInt("Numbers", "Plus", 65001), 7);
    EXPECT_EQ(ini.GetInt("Numbers", "Word", 65001), 0);
    EXPECT_EQ(ini.GetInt("Numbers", "Missing", 65001), 65001);

    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"CpuCore", "Memory", "Numbers"}));
    // The second memory0 and the line without equals are not listed.
    EXPECT_EQ(ini.KeyNames("memory"), (std::vector<std::string>{"Memory0", "Quoted", "Single", "Empty"}));
}

TEST(IniFile, WritesBackKeepingForeignLines)
{
    IniFile ini("unused.ini");
    ini.Parse("; head comment\n[A]\nx=1\n; about y\nY=2\n\n[B]\nz=3\nforeign line\n");
    EXPECT_TRUE(ini.Set("a", "y", "20"));       // rewritten in place, spelling of the file kept
    EXPECT_TRUE(ini.Set("A", "new", "n"));      // after the section's last non-blank line
    EXPECT_TRUE(ini.Set("C", "k", " v "));      // a new section at the end
    EXPECT_TRUE(ini.DeleteKey("b", "Z"));
    EXPECT_FALSE(ini.DeleteKey("b", "z"));
    // "new=n" lands before the blank line that ends section A, and the blanks around v are stored
    // although Get trims them.
    EXPECT_EQ(ini.Text(), "; head comment\n[A]\nx=1\n; about y\nY=20\nnew=n\n\n[B]\nforeign line\n[C]\nk= v \n");
    EXPECT_EQ(ini.Get("C", "k"), "v");
    EXPECT_TRUE(ini.DeleteSection("B"));
    EXPECT_FALSE(ini.DeleteSection("B"));
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"A", "C"}));
}

TEST(IniFile, RefusesEntriesThatWouldNotReadBack)
{
    IniFile ini("unused.ini");
    ini.Parse("[S]\nk=v\n");
    EXPECT_FALSE(ini.Set("S", "k", "two\nlines"));
    EXPECT_FALSE(ini.Set("S", "k", "cr\r"));
    // Would read back as key "a" with value "b=v", since a line is split at its first equals sign.
    EXPECT_FALSE(ini.Set("S", "a=b", "v"));
    EXPECT_FALSE(ini.Set("S", "  ", "v"));
    // A line that starts with a bracket would read back as a section header, and one that starts
    // with a semicolon as a comment.
    EXPECT_FALSE(ini.Set("S", "[T]", "v"));
    EXPECT_FALSE(ini.Set("S", ";k", "v"));
    EXPECT_FALSE(ini.Set("S]x", "k", "v"));
    EXPECT_FALSE(ini.Set("S\n[T", "k", "v"));
    EXPECT_EQ(ini.Text(), "[S]\nk=v\n");
}

TEST(IniFile, LoadsAndSavesFiles)
{
    TempFolder temp;
    IniFile missing(temp / "missing.ini");
    EXPECT_FALSE(missing.Load());
    EXPECT_TRUE(missing.SectionNames().empty());

    WriteFileText(temp / "settings.ini", kDeviceFile);
    IniFile ini(temp.Path() + "\\settings.ini");  // the stored form works as well
    ASSERT_TRUE(ini.Load());
    EXPECT_TRUE(ini.Set("CpuCore", "Core", "sam8"));
    ASSERT_TRUE(ini.Save());

    IniFile again(temp / "settings.ini");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Get("cpucore", "core"), "sam8");
    EXPECT_EQ(again.Get("Memory", "Quoted"), "  padded  ");
    // A result of 0 means that the file starts with this text; the CRLF of the source has become a
    // plain line feed.
    EXPECT_EQ(ReadFileText(temp / "settings.ini").rfind("; device description\n", 0), 0u);

    IniFile unwritable(temp / "no-folder/x.ini");
    // Set changes only the text in memory, so the missing folder first matters in Save.
    unwritable.Set("S", "k", "v");
    EXPECT_FALSE(unwritable.Save());
}

}  // namespace
