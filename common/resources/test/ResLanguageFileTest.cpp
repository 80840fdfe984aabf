/*
 * Tests the reader of language files, first from memory and then from disk. Parse gets whole file
 * contents; what it accepts is checked by looking up ids, and what it refuses by the exact message
 * with file name and line. The Load tests write real files into a folder of their own and expect
 * the path in the messages, along with failures that only a disk can give. The last test covers
 * the step from a library name to its data file name.
 */
#include "common/resources/ResLanguageFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

namespace {

// Leaves out ids that are not found, so a comparison tells an empty text from a missing one: 104
// appears with "", 106 does not appear.
std::map<unsigned, std::string> Contents(const ResLanguageFile& file, std::initializer_list<unsigned> ids) {
    std::map<unsigned, std::string> result;
    for (unsigned id : ids)
        if (auto text = file.FindString(id))
            result[id] = std::string(*text);
    return result;
}

TEST(ResLanguageFileParse, ReadsTextsCommentsAndEscapes) {
    // Blanks around an id are dropped, but the text after the equals sign is kept to its last
    // blank, and only the first equals sign splits, so 102 holds a=b. The last line has to count
    // although no line end follows it.
    const std::string content =
        "\xEF\xBB\xBF# German texts\r\n"
        "; another comment\n"
        "\n"
        "  \t\n"
        "100=Datei %1% nicht gefunden\r\n"
        "  101\t= padded id, text kept as it stands \n"
        "102=a=b\n"
        "103=line one\\nline two\\ttab\\\\back\\r\n"
        "104=\n"
        "4294967295=largest\n"
        "105=Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC \xF0\x9F\x98\x80";  // no final line end
    std::string error;
    auto file = ResLanguageFile::Parse(content, "kernel.DEU.lang", &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->Size(), 7u);
    const std::map<unsigned, std::string> expected = {
        {100, "Datei %1% nicht gefunden"},
        {101, " padded id, text kept as it stands "},
        {102, "a=b"},
        {103, "line one\nline two\ttab\\back\r"},
        {104, ""},
        {105, "Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {4294967295u, "largest"},
    };
    EXPECT_EQ(Contents(*file, {100, 101, 102, 103, 104, 105, 4294967295u, 106, 0}), expected);
}

TEST(ResLanguageFileParse, RefusesMalformedFilesWithTheLine) {
    struct Case {
        // A std::string and not a char pointer, because one case holds a NUL byte that would cut a
        // C string short.
        std::string content;
        const char* error;
    };
    // Ids compare by value, so 1 and 01 clash, and the line named is that of the second
    // definition. Numbers above 4294967295 are refused rather than wrapped. The encoding rule
    // covers comment lines too, as the last case shows.
    const Case cases[] = {
        {"100 text", "f.lang:1: expected ID=TEXT"},
        {"# ok\n=text", "f.lang:2: expected a decimal id from 0 to 4294967295 before '='"},
        {"-1=text", "f.lang:1: expected a decimal id from 0 to 4294967295 before '='"},
        {"0x10=text", "f.lang:1: expected a decimal id from 0 to 4294967295 before '='"},
        {"1 2=text", "f.lang:1: expected a decimal id from 0 to 4294967295 before '='"},
        {"4294967296=text", "f.lang:1: expected a decimal id from 0 to 4294967295 before '='"},
        {"99999999999999999999999=text", "f.lang:1: expected a decimal id from 0 to 4294967295 before '='"},
        {"1=a\\qb", "f.lang:1: unknown escape; use \\n, \\r, \\t or \\\\"},
        {"1=trailing\\", "f.lang:1: unknown escape; use \\n, \\r, \\t or \\\\"},
        {"1=a\n2=b\n1=c", "f.lang:3: id defined twice"},
        {"1=a\n01=c", "f.lang:2: id defined twice"},
        {std::string("1=a\0b", 5), "f.lang:1: invalid UTF-8 or NUL byte"},
        {"1=\xC0\xAF", "f.lang:1: invalid UTF-8 or NUL byte"},          // overlong '/'
        {"1=\xED\xA0\x80", "f.lang:1: invalid UTF-8 or NUL byte"},      // surrogate
        {"1=\xF4\x90\x80\x80", "f.lang:1: invalid UTF-8 or NUL byte"},  // above U+10FFFF
        {"1=ok\n2=\xE2\x82", "f.lang:2: invalid UTF-8 or NUL byte"},    // cut short at the end
        {"# \xFF comment\n", "f.lang:1: invalid UTF-8 or NUL byte"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ResLanguageFile::Parse(c.content, "f.lang", &error)) << c.content;
        EXPECT_EQ(error, c.error) << c.content;
    }
}

TEST(ResLanguageFileParse, EmptyFileHasNoTexts) {
    auto file = ResLanguageFile::Parse("", "empty.lang");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 0u);
}

class ResLanguageFileLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep the folders of tests that run at the same time apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("res_lang_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = (dir_ / name).string();
        // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
        // statement, so the content is written out before a caller loads the path.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(ResLanguageFileLoad, ReadsAFileAndKnowsItsPath) {
    const std::string path = Write("kernel.DEU.lang", "7=sieben\n");
    std::string error;
    auto file = ResLanguageFile::Load(path, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->FindString(7), "sieben");
    EXPECT_EQ(file->ModuleFileName(), path);
}

TEST_F(ResLanguageFileLoad, RefusesWhatIsNotAGoodFile) {
    // One string serves all the loads, so each failure must replace the message of the one before.
    std::string error;
    EXPECT_FALSE(ResLanguageFile::Load((dir_ / "missing.lang").string(), &error));
    EXPECT_EQ(error, (dir_ / "missing.lang").string() + ": No such file or directory");

    EXPECT_FALSE(ResLanguageFile::Load(dir_.string(), &error));
    EXPECT_EQ(error, dir_.string() + ": not a regular file");

    const std::string bad = Write("bad.lang", "1=a\nnonsense\n");
    EXPECT_FALSE(ResLanguageFile::Load(bad, &error));
    EXPECT_EQ(error, bad + ":2: expected ID=TEXT");

    // One byte over the limit; the file is sparse, so this costs no disk space.
    const std::string big = Write("big.lang", "");
    std::filesystem::resize_file(big, ResLanguageFile::kMaxFileSize + 1);
    EXPECT_FALSE(ResLanguageFile::Load(big, &error));
    EXPECT_EQ(error, big + ": file too large");
}

TEST(ResLanguageFileName, MapsTheLibraryNameToTheDataFile) {
    // Only a final .dll, in small or capital letters, gives way to .lang; kernel..dll keeps its
    // first dot, and dll without a dot is no extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/zt/bin/kernel.ENU.dll", "/opt/zt/bin/kernel.ENU.lang"},
        {"kernel.DEU.DLL", "kernel.DEU.lang"},
        {"kernel..dll", "kernel..lang"},
        {"kernel.ENU.so", "kernel.ENU.so"},
        {"dll", "dll"},
        {".dll", ".lang"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ResLanguageFileName(name), expected) << name;
}

}  // namespace
