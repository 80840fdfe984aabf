/*
 * Checks output files that are written under a temporary name and take their target's place only
 * on Commit. RunFiles ties a run's inputs and outputs together, so a file that is read cannot also
 * be replaced, whichever of the two is registered first. The tests count folder entries to prove
 * that no temporary file stays after a commit, a drop, a refusal or a signal. The cleanup list is
 * shared by the whole process, so the fault test runs in a forked child. Input files are covered
 * at the end, since opening one must not block on a FIFO.
 */
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/FileIdentity.h"
#include "platform/InputFile.h"
#include "platform/TemporaryFiles.h"
#include "platform/test/TempFolder.h"

namespace {

// The result of ReadWholeFile is not checked, so a file that cannot be read shows up as empty text
// in the comparison.
std::string Read(const std::string& path)
{
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

size_t EntriesIn(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(OutputFile, ReplacesTheTargetOnlyOnCommit)
{
    TempFolder temp;
    const std::string path = temp / "out.r18";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
    std::string reason;
    auto out = platform::OutputFile::Create(path, nullptr, reason);
    ASSERT_TRUE(out) << reason;
    ASSERT_TRUE(out->Write(std::string_view()));  // nothing to write, and no data pointer
    ASSERT_TRUE(out->Write("new bytes"));
    // Goes through the C stream while the other bytes went through Write; the commit has to
    // deliver both, in the order of the calls.
    std::fputs(" and more", out->Stream());
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(EntriesIn(temp.Path()), 2u);  // the temporary file beside the target
    ASSERT_TRUE(out->Commit(reason)) << reason;
    EXPECT_EQ(Read(path), "new bytes and more");
    EXPECT_EQ(EntriesIn(temp.Path()), 1u);

    auto dropped = platform::OutputFile::Create(path, nullptr, reason);
    ASSERT_TRUE(dropped);
    dropped->Write("lost");
    // Destroying the object without a commit removes the temporary file and leaves the target as
    // it was.
    dropped.reset();  // never committed
    EXPECT_EQ(Read(path), "new bytes and more");
    EXPECT_EQ(EntriesIn(temp.Path()), 1u);
}

// The bits are the temporary file's, so the target never appears with others.
TEST(OutputFile, GivesTheCommittedFileItsPermissions)
{
    TempFolder temp;
    const std::string path = temp / "run.sh";
    std::string reason;
    auto out = platform::OutputFile::Create(path, nullptr, reason);
    ASSERT_TRUE(out) << reason;
    ASSERT_TRUE(out->SetPermissions(0755));
    ASSERT_TRUE(out->Write("#!/bin/sh\n"));
    ASSERT_TRUE(out->Commit(reason)) << reason;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST(OutputFile, KeepsASymbolicLinkAndReplacesWhatItNames)
{
    TempFolder temp;
    ASSERT_TRUE(platform::WriteFileAtomically(temp / "real", "old"));
    // The link's text is relative, so it has to be resolved from the link's folder and not from
    // the current one.
    ASSERT_EQ(::symlink("real", (temp / "link").c_str()), 0);
    std::string reason;
    auto out = platform::OutputFile::Create(temp / "link", nullptr, reason);
    ASSERT_TRUE(out);
    out->Write("new");
    ASSERT_TRUE(out->Commit(reason)) << reason;
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and could not show whether the link had
    // been replaced by a file.
    ASSERT_EQ(::lstat((temp / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(temp / "real"), "new");
}

TEST(OutputFile, RefusesEveryNameOfAnInput)
{
    TempFolder temp;
    const std::string source = temp / "x.msa";
    ASSERT_TRUE(platform::WriteFileAtomically(source, "source"));
    // A hard link is an equal second name of the file, with no path that leads back to the first,
    // so comparing resolved paths would not find it.
    ASSERT_EQ(::link(source.c_str(), (temp / "hard").c_str()), 0);
    ASSERT_EQ(::symlink("x.msa", (temp / "soft").c_str()), 0);
    platform::RunFiles files;
    std::string reason;
    const int fd = platform::OpenInputFile(source, reason);
    ASSERT_GE(fd, 0) << reason;
    // An empty result means that the input clashes with no output.
    EXPECT_FALSE(files.AddInput(source, fd));
    ::close(fd);
    const std::string relative = std::filesystem::relative(source).string();
    for (const std::string& name : {source, temp / "./x.msa", temp / "hard", temp / "soft", relative}) {
        EXPECT_FALSE(platform::OutputFile::Create(name, &files, reason)) << name;
        // The message names the input as it was registered, whatever spelling the output used.
        EXPECT_EQ(reason, "it is the same file as '" + source + "', which this run reads");
    }
    EXPECT_EQ(Read(source), "source");
    // The file and its two links; the refused outputs left no temporary file.
    EXPECT_EQ(EntriesIn(temp.Path()), 3u);
}

TEST(OutputFile, AnInputOpenedLaterIsCheckedAgainstTheOutputs)
{
    TempFolder temp;
    const std::string header = temp / "inc.h";
    ASSERT_TRUE(platform::WriteFileAtomically(header, "header"));
    platform::RunFiles files;
    std::string reason;
    // The output comes first here, so at this point there is no input to refuse it for.
    auto list = platform::OutputFile::Create(temp / "./inc.h", &files, reason);
    ASSERT_TRUE(list);
    // The clash is reported by returning the output's name in the spelling given to Create.
    EXPECT_EQ(files.AddInput(header), temp / "./inc.h");
    // Two outputs to one file, however spelt, are refused as well.
    EXPECT_FALSE(platform::OutputFile::Create(header, &files, reason));
    list->Write("list");
    // The clash found after Create is remembered and makes the commit fail, so the header that was
    // read keeps its content.
    EXPECT_FALSE(list->Commit(reason));
    EXPECT_EQ(Read(header), "header");
    // Only the header is left: the failed commit removed the temporary file while list still
    // exists.
    EXPECT_EQ(EntriesIn(temp.Path()), 1u);
}

TEST(OutputFile, AWriteErrorFailsTheCommitWithTheSystemsReason)
{
    std::string reason;
    // This device can be opened, but each write to it fails for lack of space, so the error
    // appears only once bytes are written.
    auto out = platform::OutputFile::Create("/dev/full", nullptr, reason);
    ASSERT_TRUE(out) << reason;
    // Large enough to overflow a usual stream buffer, so the error shows in Failed already before
    // the commit flushes.
    out->Write(std::string(200000, 'x'));
    EXPECT_TRUE(out->Failed());
    EXPECT_FALSE(out->Commit(reason));
    EXPECT_EQ(reason, "No space left on device");

    auto null = platform::OutputFile::Create("/dev/null", nullptr, reason);
    ASSERT_TRUE(null);
    null->Write("bytes");
    EXPECT_TRUE(null->Commit(reason)) << reason;

    TempFolder temp;
    EXPECT_FALSE(platform::OutputFile::Create(temp.Path(), nullptr, reason));
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_FALSE(platform::OutputFile::Create(temp / "no/such", nullptr, reason));
    EXPECT_EQ(reason, "No such file or directory");
}

TEST(OutputFile, RemovingTheTargetSparesInputsAndDevices)
{
    TempFolder temp;
    ASSERT_TRUE(platform::WriteFileAtomically(temp / "old.r18", "stale"));
    std::string reason;
    auto out = platform::OutputFile::Create(temp / "old.r18", nullptr, reason);
    ASSERT_TRUE(out);
    // Removes the old target as well as the temporary file, so no stale result can be taken for a
    // new one.
    out->DiscardAndRemoveTarget();
    EXPECT_EQ(EntriesIn(temp.Path()), 0u);
    auto null = platform::OutputFile::Create("/dev/null", nullptr, reason);
    ASSERT_TRUE(null);
    // A device is written in place and must survive the call that would delete a regular target.
    null->DiscardAndRemoveTarget();
    EXPECT_TRUE(std::filesystem::exists("/dev/null"));
}

TEST(TemporaryFiles, TheCleanupListRemovesWhatIsNotYetInPlace)
{
    TempFolder temp;
    std::string reason;
    auto out = platform::OutputFile::Create(temp / "out", nullptr, reason);
    ASSERT_TRUE(out);
    out->Write("partial");
    // The target does not exist yet, so the one entry is the temporary file.
    EXPECT_EQ(EntriesIn(temp.Path()), 1u);
    platform::RemoveTemporaryFiles();  // what a signal handler does
    EXPECT_EQ(EntriesIn(temp.Path()), 0u);
    // The temporary file is gone, so there is nothing to rename and the commit has to report
    // failure.
    EXPECT_FALSE(out->Commit(reason));
    EXPECT_FALSE(std::filesystem::exists(temp / "out"));
}

TEST(TemporaryFiles, AFaultRemovesThemAndStillEndsTheProcess)
{
    TempFolder temp;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Keeps the deliberate crash from writing a core file.
        const struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::string reason;
        // Still alive when the signal ends the child, and a signal runs no destructors, so only
        // the fault handler can remove its temporary file.
        auto out = platform::OutputFile::Create(temp / "out", nullptr, reason);
        platform::RemoveTemporaryFilesOnFaults();
        ::raise(SIGSEGV);  // the handler runs and is reset, and the signal comes once more
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // If the child outlived both signals, it would reach _exit(0) and fail here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(EntriesIn(temp.Path()), 0u);
}

TEST(InputFile, RefusesWhatIsNotARegularFile)
{
    TempFolder temp;
    // Opening a FIFO for reading normally waits for a writer. There is none here, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {temp.Path(), "Is a directory"},
        {temp / "fifo", "not a regular file (a FIFO)"},
        {"/dev/zero", "not a regular file (a device)"},
        {temp / "missing", "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(platform::OpenInputFile(c.path, reason), -1) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    ASSERT_TRUE(platform::WriteFileAtomically(temp / "file", "x"));
    std::string reason;
    const int fd = platform::OpenInputFile(temp / "file", reason);
    ASSERT_GE(fd, 0);
    char ch = 0;
    // Reads a byte to prove that the descriptor is really usable for reading; closing it is left
    // to the caller.
    EXPECT_EQ(::read(fd, &ch, 1), 1);
    ::close(fd);
}

}  // namespace
