/*
 * Checks that an output file reaches its target only if it was committed and the run then ended
 * well. The tests write through an OgFileStream, commit it or let it go out of scope, call
 * PaFinishOutputFiles, and look at the target, the folder's content and the messages. Steps that
 * are expected to end fatally run inside Ending, whose result is searched for the message.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "core/compiler_core/src/output/OgFileStream.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"
#include "core/compiler_core/src/path/PaRunFiles.h"

namespace fs = std::filesystem;

namespace {

class OgFileStreamTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        dir_ = fs::temp_directory_path() / ("ogfile-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, since the tests compare
        // the folder's exact content.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        PaFinishOutputFiles(false);
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
        OutputTest::TearDown();
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        // Directory iteration has no set order, so the names are sorted for comparison.
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Announced(const std::string& name) const {
        // The message text ends in a newline, which has to be part of the comparison.
        for (const Seen& s : capture_.seen)
            if (s.kind == MsMessage::Output && s.text == name + "\n") return true;
        return false;
    }

    fs::path dir_;
};

TEST_F(OgFileStreamTest, ACommittedFileReplacesItsTargetWhenTheRunEnds) {
    const std::string target = Path("m.r18");
    Write(target, "old");
    {
        OgFileStream file(target, true);
        // The length is given because the text starts with a zero byte, which would otherwise end
        // it at once: 2 control bytes, a space, 3 letters and a newline make 7.
        file.Stream() << std::string("\x00\x01 new\n", 7);
        file.Commit();
        // The name is announced at the commit, while the target still has its old content.
        EXPECT_TRUE(Announced(target));
        EXPECT_EQ(Read(target), "old");  // nothing replaced before the run ends well
    }
    EXPECT_TRUE(PaFinishOutputFiles(true).empty());
    EXPECT_EQ(Read(target), std::string("\x00\x01 new\n", 7));
    EXPECT_EQ(Files(), (std::vector<std::string>{"m.r18"}));
}

TEST_F(OgFileStreamTest, AnUncommittedFileLeavesNeitherAPartialFileNorAChangedTarget) {
    const std::string target = Path("m.s18");
    Write(target, "old");
    {
        OgFileStream file(target, false);
        file.Stream() << "half a list file";
    }
    {
        // The second case has no earlier target, so the folder must not gain a file either.
        OgFileStream file(Path("new.s18"), false);
        file.Stream() << "never committed";
    }
    EXPECT_TRUE(PaFinishOutputFiles(true).empty());
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Files(), (std::vector<std::string>{"m.s18"}));
    EXPECT_FALSE(Announced(target));
}

TEST_F(OgFileStreamTest, AFailedWriteIsFatalWithTheSystemsReasonAndNoOutputOfTheRunReplacesAFile) {
    const std::string old = Path("m.r18");
    Write(old, "old object");
    PaReplaceOutputFile(old);  // an output of an earlier run, which a good run would remove
    const std::string text = Ending([&] {
        // Writes to /dev/full fail for lack of space. Both the write and the commit are inside
        // Ending, so it does not matter which of them reports the failure.
        OgFileStream file("/dev/full", true);
        file.Stream() << std::string(100000, 'x');
        file.Commit();
    });
    EXPECT_NE(text.find("Problem writing to file \"/dev/full\""), std::string::npos) << text;
    EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
    EXPECT_FALSE(Announced("/dev/full"));
    // Finishing with true after the fatal error must still leave the earlier object in place.
    EXPECT_TRUE(PaFinishOutputFiles(true).empty());
    EXPECT_EQ(Read(old), "old object");
}

TEST_F(OgFileStreamTest, AFileThatCannotBeStartedIsFatalWithTheSystemsReason) {
    struct Case {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {{Path("missing/m.r18"), "No such file or directory"}};
    fs::create_directories(dir_ / "locked");
    Write(Path("locked/m.r18"), "old");
    // Without write permission no file can be created in the folder, though its entries can still
    // be reached.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0)  // the superuser writes into a read-only folder
        cases.push_back({Path("locked/m.r18"), "Permission denied"});
    for (const Case& c : cases) {
        const std::string text = Ending([&] { OgFileStream file(c.path, true); });
        EXPECT_NE(text.find("Couldn't open file \"" + c.path + "\" for writing"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    // Entries can be removed only from a writable folder, so TearDown depends on this.
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
    EXPECT_EQ(Read(Path("locked/m.r18")), "old");
    EXPECT_EQ(fs::directory_iterator(dir_ / "locked")->path().filename(), "m.r18");
}

TEST_F(OgFileStreamTest, DashIsTheStandardOutputAndIsStillAnnounced) {
    std::ostringstream out;
    std::streambuf* previous = std::cout.rdbuf(out.rdbuf());
    {
        OgFileStream file("-", false);
        file.Stream() << "NAME m\n";
        file.Commit();
    }
    // The old buffer must be back before out is destroyed, or std::cout would keep pointing to a
    // dead buffer.
    std::cout.rdbuf(previous);
    EXPECT_EQ(out.str(), "NAME m\n");
    EXPECT_TRUE(Announced("-"));
    EXPECT_TRUE(Files().empty());
}

TEST_F(OgFileStreamTest, ACommittedStreamIsNotUsedOrCommittedAgain) {
    OgFileStream file(Path("m.lst"), false);
    file.Commit();
    // The two messages differ, which shows whether Stream or Commit refused the call.
    EXPECT_NE(Ending([&] { file.Stream(); }).find("OgFileStream -- already committed"), std::string::npos);
    EXPECT_NE(Ending([&] { file.Commit(); }).find("OgFileStream::Commit -- already committed"), std::string::npos);
}

}  // namespace
