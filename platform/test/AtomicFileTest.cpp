/*
 * Checks the atomic writer and the whole-file reader against real files in a temporary folder.
 * Successful writes must replace the bytes but keep the mode, and failed ones must leave whatever
 * stood at the target. Failed reads must return without blocking and without touching the caller's
 * buffer.
 */
#include "platform/AtomicFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/test/TempFolder.h"

namespace {

size_t EntriesIn(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(AtomicFile, ReplacesContentAndKeepsPermissions)
{
    TempFolder temp;
    const std::string path = temp / "file.txt";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "first"));
    ::chmod(path.c_str(), 0640);
    // The explicit length of 12 (6 + 1 + 5) keeps the embedded zero byte; built from the bare
    // literal, the string would end after "second".
    ASSERT_TRUE(platform::WriteFileAtomically(path, std::string("second\0bytes", 12)));
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, std::string("second\0bytes", 12));
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesIn(temp.Path()), 1u);  // no temporary file left behind
}

TEST(AtomicFile, FailureLeavesTheTargetAlone)
{
    TempFolder temp;
    std::string error;
    EXPECT_FALSE(platform::WriteFileAtomically(temp / "missing/file", "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    std::filesystem::create_directory(temp / "dir");
    EXPECT_FALSE(platform::WriteFileAtomically(temp / "dir", "x", &error));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "dir"));

    // A folder that refuses new files: the old file stays whole.
    const std::string locked = temp / "locked";
    std::filesystem::create_directory(locked);
    // Written while the folder still allows it, so there is an old file for the refused write to
    // spare.
    ASSERT_TRUE(platform::WriteFileAtomically(locked + "/f", "old"));
    ::chmod(locked.c_str(), 0500);
    if (::access(locked.c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(platform::WriteFileAtomically(locked + "/f", "new"));
        EXPECT_EQ(ReadFileText(locked + "/f"), "old");
    }
    ::chmod(locked.c_str(), 0700);

    // Starts non-empty so that the final check shows that none of the four failed reads cleared or
    // filled it.
    std::string bytes = "kept";
    EXPECT_FALSE(platform::ReadWholeFile(temp / "none", bytes));
    EXPECT_FALSE(platform::ReadWholeFile(temp / "dir", bytes));
    // Neither a FIFO without a writer nor an endless device is waited on or read.
    ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(platform::ReadWholeFile(temp / "fifo", bytes));
    EXPECT_FALSE(platform::ReadWholeFile("/dev/zero", bytes));
    EXPECT_EQ(bytes, "kept");
}

}  // namespace
