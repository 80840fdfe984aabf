/*
 * Checks settings storages and the streams on top of them by writing through one path and reading
 * through another: values go in through a storage or IfPerOStream, and the tests look at the raw
 * file as well as at what Load or IfPerIStream gives back. The fixture gives each test its own
 * folder, file and registered storage. The Global tests instead steer a single shared storage
 * through XDG_CONFIG_HOME, so what one of them sets stays in force for the next.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/shellkit/IfLanguage.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "platform/IniFile.h"

namespace {

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp writes the unique name into its argument, so the pattern must be a writable
        // array and not a literal.
        char pattern[] = "/tmp/shellkit_test_XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class StorageTest : public ::testing::Test {
protected:
    // Reads the file afresh without going through a storage, so it shows what is on disk even
    // while a batch holds changes in memory. The marker text tells a missing key from an empty
    // value.
    std::string Raw(const char* section, const char* key)
    {
        platform::IniFile file(ini_);
        file.Load();
        return file.Get(section, key).value_or("<missing>");
    }

    // The order matters: members are built from top to bottom, and the file path needs the folder,
    // the storage the path. Destruction runs backwards, so the folder goes last.
    TempFolder folder_;
    std::string ini_ = folder_.Path() + "/settings.ini";
    IfPersistentStorage storage_{"StorageTest", ini_.c_str()};
};

TEST_F(StorageTest, StreamValueLayout)
{
    {
        IfPerOStream out(storage_, "S", "k");
        out << 1 << std::string("a b") << true;
    }
    EXPECT_EQ(Raw("S", "k"), "_ 1 \"a b\" 1");
    // Counted out, the mark and its blank take 2, the number and blank 2, the quoted text 5, and
    // the blank with the flag 2, so no blank trails the value.
    EXPECT_EQ(Raw("S", "k").size(), 11u);

    int number = 0;
    std::string text;
    bool flag = false;
    IfPerIStream in(storage_, "S", "k");
    in >> number >> text >> flag;
    EXPECT_EQ(number, 1);
    EXPECT_EQ(text, "a b");
    EXPECT_TRUE(flag);
    EXPECT_FALSE(in.Fail());
}

TEST_F(StorageTest, StringsAndCharactersRoundTrip)
{
    // These are the texts that could upset the format: quotes, line ends and control characters,
    // the percent sign used for escaping, and the empty string.
    const std::string texts[] = {"100% \"sure\"\tand\nmore", "ends in %", "%", "", "\a\b\f\r\v", "%%a"};
    const char chars[] = {'%', '"', '\t', 'x', '\n'};
    {
        IfPerOStream out(storage_, "S", "k");
        for (const std::string& text : texts)
            out << text;
        for (char ch : chars)
            out << ch;
    }
    // A percent sign is doubled, and one at the end of a text also gets a blank before the closing
    // quote; the reader must drop that blank again.
    EXPECT_NE(Raw("S", "k").find("\"ends in %% \""), std::string::npos) << Raw("S", "k");
    IfPerIStream in(storage_, "S", "k");
    for (const std::string& text : texts) {
        // The start value proves that reading an empty string really overwrites the target.
        std::string read = "untouched";
        in >> read;
        EXPECT_EQ(read, text);
    }
    for (char ch : chars) {
        char read = 0;
        in >> read;
        EXPECT_EQ(read, ch);
    }
    EXPECT_FALSE(in.Fail());
}

TEST_F(StorageTest, NumbersAndGeometry)
{
    const unsigned long long big = (1ull << 32) + 5;
    tagWINDOWPLACEMENT placement;
    placement.showCmd = 3;
    placement.ptMinPosition = {-1, -2};
    placement.rcNormalPosition = {10, 20, 300, 400};
    {
        IfPerOStream out(storage_, "S", "k");
        out << big << short(-7) << 2.5 << placement;
    }
    // A 64-bit number is stored as two numbers, high half first: 2^32 + 5 becomes "1 5".
    EXPECT_EQ(Raw("S", "k").substr(0, 13), "_ 1 5 -7 2.5 ");
    unsigned long long readBig = 0;
    short readShort = 0;
    double readDouble = 0;
    tagWINDOWPLACEMENT readPlacement;
    IfPerIStream in(storage_, "S", "k");
    in >> readBig >> readShort >> readDouble >> readPlacement;
    EXPECT_EQ(readBig, big);
    EXPECT_EQ(readShort, -7);
    EXPECT_EQ(readDouble, 2.5);
    EXPECT_EQ(readPlacement.showCmd, 3u);
    EXPECT_EQ(readPlacement.ptMinPosition.y, -2);
    EXPECT_EQ(readPlacement.rcNormalPosition.bottom, 400);
    EXPECT_FALSE(in.Fail());
}

TEST_F(StorageTest, StreamsThatReadNothing)
{
    { IfPerOStream empty(storage_, "S", "empty"); }
    EXPECT_EQ(Raw("S", "empty"), "");
    storage_.Store("S", "plain", "not a stream");
    storage_.Store("S", "cut", "_ 4 \"no end");

    // An empty value, one without the leading mark and a missing key are alike to a reader: the
    // stream is not good and the target keeps its 42.
    for (const char* key : {"empty", "plain", "missing"}) {
        int value = 42;
        IfPerIStream in(storage_, "S", key);
        in >> value;
        EXPECT_FALSE(in.IsGood()) << key;
        EXPECT_EQ(value, 42) << key;
    }
    int number = 0;
    std::string text = "kept";
    IfPerIStream cut(storage_, "S", "cut");
    cut >> number >> text;
    // Values read before the broken one stay valid; just the string whose closing quote is missing
    // is left as it was.
    EXPECT_EQ(number, 4);
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(cut.Fail());

    storage_.Store("S", "bad", "_ x");
    int bad = 9;
    IfPerIStream badIn(storage_, "S", "bad");
    badIn >> bad;
    EXPECT_EQ(bad, 9);
    EXPECT_TRUE(badIn.Fail());
}

TEST_F(StorageTest, DirectValues)
{
    unsigned long number = 0;
    EXPECT_FALSE(storage_.Load("S", "n", number));
    ASSERT_TRUE(storage_.Store("S", "n", 65001ul));
    EXPECT_TRUE(storage_.Load("S", "n", number));
    EXPECT_EQ(number, 65001u);
    storage_.Store("S", "n", 4294967295ul);
    EXPECT_EQ(Raw("S", "n"), "-1");
    EXPECT_TRUE(storage_.Load("S", "n", number));
    EXPECT_EQ(number, 4294967295ul);

    const unsigned char bytes[] = {0x00, 0xFF, 0x3C};
    storage_.Store("S", "b", bytes, 3);
    EXPECT_EQ(Raw("S", "b"), "AAPPMD");
    unsigned char read[4] = {};
    EXPECT_EQ(storage_.Load("S", "b", read, 4), 3);
    EXPECT_EQ(read[2], 0x3C);
    EXPECT_EQ(storage_.Load("S", "b", read, 1), 1);
    // "AA" decodes to one zero byte; Z lies beyond P, so decoding stops there and the answer is 1.
    storage_.Store("S", "b", "AAZZ");
    EXPECT_EQ(storage_.Load("S", "b", read, 4), 1);

    storage_.Store("S", "t", std::string(5000, 'x'));
    std::string text;
    EXPECT_TRUE(storage_.Load("S", "t", text));
    EXPECT_EQ(text.size(), 4094u);
    char buffer[4];
    // Of the four characters in the buffer one is for the terminator, so three are read.
    EXPECT_EQ(storage_.Load("S", "t", buffer, 4), 3);
    EXPECT_STREQ(buffer, "xxx");

    EXPECT_TRUE(storage_.DeleteKey("S", "t"));
    EXPECT_FALSE(storage_.Load("S", "t", text));
    EXPECT_TRUE(storage_.DeleteSection("S"));
    EXPECT_FALSE(storage_.Load("S", "n", number));
}

// Inside a batch every storage on the file reads what was written; the file is written once,
// when the outermost batch ends.
TEST_F(StorageTest, BatchHoldsTheWritesUntilItsEnd)
{
    ASSERT_TRUE(storage_.Store("S", "kept", "old"));
    // A second storage on the same file, to show that changes held by a batch belong to the file
    // and not to the storage that made them.
    IfPersistentStorage other("StorageTestOther", ini_.c_str());
    std::string text;
    {
        IfPersistentStorage::Batch outer;
        {
            IfPersistentStorage::Batch inner;
            EXPECT_TRUE(storage_.Store("S", "a", "1"));
            EXPECT_TRUE(other.Store("S", "b", "2"));
            EXPECT_TRUE(storage_.DeleteKey("S", "kept"));
        }
        // The inner batch has ended, but the outer one still lives, so the file must be as it was
        // before.
        EXPECT_EQ(Raw("S", "a"), "<missing>") << "nothing written while a batch lives";
        EXPECT_EQ(Raw("S", "kept"), "old");
        EXPECT_TRUE(other.Load("S", "a", text));
        EXPECT_EQ(text, "1");
        EXPECT_FALSE(storage_.Load("S", "kept", text));
        EXPECT_FALSE(storage_.DeleteKey("S", "never")) << "a change that changes nothing still fails";
    }
    EXPECT_EQ(Raw("S", "a"), "1");
    EXPECT_EQ(Raw("S", "b"), "2");
    EXPECT_EQ(Raw("S", "kept"), "<missing>");
    // After the batch, writes go to the file at once again.
    ASSERT_TRUE(storage_.Store("S", "c", "3"));
    EXPECT_EQ(Raw("S", "c"), "3");
}

TEST_F(StorageTest, Registry)
{
    EXPECT_EQ(IfPersistentStorage::GetStorage("StorageTest"), &storage_);
    EXPECT_EQ(IfPersistentStorage::GetStorage("NoSuchStorage"), nullptr);
    {
        IfPersistentStorage replacement("StorageTest", ini_.c_str());
        EXPECT_EQ(IfPersistentStorage::GetStorage("StorageTest"), &replacement);
    }
    // The name does not go back to storage_ when its replacement ends; the earlier object still
    // exists but can no longer be found by name.
    EXPECT_EQ(IfPersistentStorage::GetStorage("StorageTest"), nullptr);
    // This holds only as long as nothing in the test program has created the "Debug" storage.
    EXPECT_THROW(IfPersistentStorage::GetSessionOptionStorage(), std::logic_error);
}

TEST(GlobalStorage, LivesInTheOptionFolder)
{
    TempFolder folder;
    ::setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    // The variable is set before this request because the request derives the path from the
    // environment.
    IfPersistentStorage& global = IfPersistentStorage::GetGlobalOptionStorage();
    EXPECT_EQ(global.GetPathName(), folder.Path() + "/Norvik Zentrio/benchide.ini");
    EXPECT_TRUE(global.Store("S", "k", "v"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/Norvik Zentrio/benchide.ini"));
    EXPECT_EQ(IfPersistentStorage::GetStorage("Global"), &global);

    // The next session's language is a stream string in the Global settings.
    IfSetNextSessionLanguage("DEU");
    EXPECT_EQ(IfGetNextSessionLanguage(), "DEU");
    platform::IniFile file(global.GetPathName());
    file.Load();
    // The language is written through a stream, hence the mark and the quotes; a plain Load would
    // return them as part of the text.
    EXPECT_EQ(file.Get("LanguageSettings", "CurrentLanguage").value_or(""), "_ \"DEU\"");
}

// A program that chooses its configuration folder after a library read a setting at its load
// (the test programs do) stores its settings in the folder it chose; a path set explicitly stays.
TEST(GlobalStorage, FollowsTheConfigurationFolderUntilAPathIsSet)
{
    TempFolder first, second;
    ::setenv("XDG_CONFIG_HOME", first.Path().c_str(), 1);
    IfPersistentStorage& global = IfPersistentStorage::GetGlobalOptionStorage();
    EXPECT_EQ(global.GetPathName(), first.Path() + "/Norvik Zentrio/benchide.ini");
    ::setenv("XDG_CONFIG_HOME", second.Path().c_str(), 1);
    // This request does two jobs: it shows that the object is still the same one, and it moves its
    // path to the second folder before the write below.
    EXPECT_EQ(&IfPersistentStorage::GetGlobalOptionStorage(), &global);
    EXPECT_TRUE(global.Store("S", "k", "v"));
    EXPECT_TRUE(std::filesystem::exists(second.Path() + "/Norvik Zentrio/benchide.ini"));
    // A path in the first folder was derived earlier, but nothing was written there, so no file
    // may exist.
    EXPECT_FALSE(std::filesystem::exists(first.Path() + "/Norvik Zentrio/benchide.ini"));

    const std::string chosen = first.Path() + "/chosen.ini";
    // From here on Global stops following the environment for the rest of the process, so a test
    // that relies on the derived path has to run before this one.
    global.SetPathName(chosen.c_str());
    ::setenv("XDG_CONFIG_HOME", first.Path().c_str(), 1);
    EXPECT_EQ(IfPersistentStorage::GetGlobalOptionStorage().GetPathName(), chosen);
}

}  // namespace
