#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ide/editor/core/EdFileIO.h"

namespace {

std::string RoundTrip(const std::string& bytes, int usage)
{
    EdTextBufferW b;
    EdLoadBytes(bytes, b);
    const EdLineEndStyle style = usage == 1 ? EdLineEndStyle::Lf : usage == 2 ? b.LineEndStyle() : EdLineEndStyle::CrLf;
    return EdSaveBytes(b, style);
}

TEST(EdFileIO, LineEndsAndEncodingAreKept)
{
    struct Case {
        std::string in;
        int usage;
        std::string out;
    };
    const Case cases[] = {
        {"a\nb\n", 2, "a\nb\n"},
        {"a\nb\n", 0, "a\r\nb\r\n"},
        {"a\r\nb", 1, "a\nb"},
        {"a\rb\rc", 2, "a\rb\rc"},               // old Mac line ends are line ends, kept as such
        {"a\r\nb\r\n", 2, "a\r\nb\r\n"},
        {"\xEF\xBB\xBFx\n", 2, "\xEF\xBB\xBFx\n"},  // the byte-order mark stays
        {"caf\xE9 \xFF\xFE\n", 2, "caf\xE9 \xFF\xFE\n"},  // bytes that are not UTF-8 stay one to one
        {"\xE2\x82\xAC\t1\n", 2, "\xE2\x82\xAC\t1\n"},
        {std::string(300, 'x') + "\n", 2, std::string(300, 'x') + "\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundTrip(c.in, c.usage), c.out) << c.in;

    EdTextBufferW b;
    EdLoadBytes("a\rb\rc", b);
    EXPECT_EQ(b.LineCount(), 3u);
    EXPECT_EQ(b.LineText(1), L"b");
}

TEST(EdFileIO, ALongLineIsDecodedInPiecesAsInOne)
{
    // Sequences of every length, a run of stray continuation bytes, a CR LF pair and a cut
    // sequence, each placed across the place where the reader ends a piece.
    const std::string tail = "\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA9\x80\x80\x80\x80\x80\r\n\xE2\x82z\n";
    for (size_t shift = 0; shift < 24; ++shift) {
        const std::string bytes = std::string(65536 - shift, 'a') + tail + "b";
        EdString expected;
        for (wchar_t c : EdDecodeUtf8(bytes)) {
            if (c == L'\n' && !expected.empty() && expected.back() == L'\r')
                continue;
            expected.push_back(c == L'\n' ? L'\r' : c);
        }
        EdTextBufferW b;
        EdLoadBytes(bytes, b);
        ASSERT_EQ(b.Text(), expected) << shift;
        EXPECT_EQ(EdSaveBytes(b, EdLineEndStyle::Lf), [&] {
            std::string lf = bytes;
            for (size_t k = lf.find("\r\n"); k != std::string::npos; k = lf.find("\r\n", k))
                lf.erase(k, 1);
            return lf;
        }()) << shift;
    }
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(EdFileIO, SavingReplacesTheFileOnlyWhenTheWriteSucceeded)
{
    char folder[] = "/tmp/edfileXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/a.c";
    std::string error;
    { std::ofstream(path) << "old"; }
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(EdWriteFileSafely(path, "new", error)) << error;
    EXPECT_EQ(ReadAll(path), "new");
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // A folder that cannot be written: the target stays as it was and no temporary is left.
    if (::geteuid() != 0) {
        ::chmod(folder, 0500);
        EXPECT_FALSE(EdWriteFileSafely(path, "newer", error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadAll(path), "new");
        ::chmod(folder, 0700);
    }
    EXPECT_FALSE(EdWriteFileSafely(std::string(folder) + "/missing/x.c", "x", error));
    // A target that cannot be replaced (a folder of that name) fails for every user, root
    // too, and leaves the folder and no temporary file behind.
    const std::string sub = std::string(folder) + "/sub.c";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    EXPECT_FALSE(EdWriteFileSafely(sub, "x", error));
    struct stat subInfo {};
    ASSERT_EQ(::stat(sub.c_str(), &subInfo), 0);
    EXPECT_TRUE(S_ISDIR(subInfo.st_mode));
    DIR* entries = ::opendir(folder);
    ASSERT_NE(entries, nullptr);
    int left = 0;
    while (const dirent* entry = ::readdir(entries))
        left += std::string(entry->d_name).rfind(".sub.c.~", 0) == 0;
    ::closedir(entries);
    EXPECT_EQ(left, 0);
    // Saved through a symbolic link, the link stays and the file it names gets the text.
    const std::string link = std::string(folder) + "/link.c";
    ASSERT_EQ(::symlink("a.c", link.c_str()), 0);
    ASSERT_TRUE(EdWriteFileSafely(link, "linked", error)) << error;
    struct stat linkInfo {};
    ASSERT_EQ(::lstat(link.c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));
    EXPECT_EQ(ReadAll(path), "linked");
    std::system(("rm -rf " + std::string(folder)).c_str());
}

}  // namespace
