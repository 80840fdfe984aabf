/*
 * Tests the layers below the hex editor window from the bottom up: the chunked byte image, the
 * file buffer with its undo stack, the view that types into it, and the document that adds title,
 * reload and save. The tests that need files work in a temporary folder created and deleted around
 * each of them, and compare the outcome with bytes read straight from disk or with the output of
 * cmp. Two questions recur: whether edits are left to undo, and whether the buffer stands at its
 * saved position.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "debugger/gui/hexview/HvTexts.h"
#include "debugger/gui/hexview/YbAbstractFileView.h"
#include "debugger/gui/hexview/YbFileBuffer.h"
#include "debugger/gui/hexview/YbFileImage.h"
#include "debugger/gui/hexview/YbMfcDoc.h"
#include "debugger/gui/hexview/test/HvTestDocs.h"
#include "platform/Reporter.h"

namespace {

// Binary mode returns the bytes untranslated. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Returns what the command writes to standard output, or nothing if the pipe cannot be opened. The
// exit status is ignored, which suits cmp: it returns 1 when files differ.
std::string RunCapture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char block[4096];
        while (const std::size_t n = std::fread(block, 1, sizeof block, pipe)) out.append(block, n);
        ::pclose(pipe);
    }
    return out;
}

// What `cmp -l` prints for two texts of one length: each differing byte's 1-based offset and
// both values in octal.
std::string CmpList(const std::string& a, const std::string& b) {
    std::string out;
    char line[64];
    // Stops at the end of the shorter text, so a longer tail is not listed; callers compare texts
    // of equal length.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            // Without the casts a byte of 0x80 or more could be sign-extended and printed as a
            // long octal number.
            std::snprintf(line, sizeof line, "%zu %o %o\n", i + 1, static_cast<unsigned char>(a[i]),
                          static_cast<unsigned char>(b[i]));
            out += line;
        }
    }
    return out;
}

class FileFolder : public testing::Test {
protected:
    void SetUp() override {
        // Tests of one process run one after the other, so the process id is enough to keep the
        // folder to a single user at a time.
        dir_ = std::filesystem::temp_directory_path() / ("yb-file-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

}  // namespace

TEST(YbFileImage, ChunksStayBalanced) {
    YbFileImage image;
    // An empty image has one chunk of length 0, not an empty list.
    EXPECT_EQ(image.ChunkLengths(), std::vector<std::size_t>{0});
    const std::string big(120000, 'a');
    image.Append(big.data(), big.size());
    EXPECT_EQ(image.ChunkLengths(), (std::vector<std::size_t>{50000, 50000, 20000}));

    image.Insert(10, std::string(40000, 'b'));
    // 50000 + 40000 would pass the limit of a chunk, so the 90000 bytes are split into two halves
    // of 45000; the chunks behind them are untouched.
    EXPECT_EQ(image.ChunkLengths(), (std::vector<std::size_t>{45000, 45000, 50000, 20000}));
    // Most of the second chunk goes: it falls below the low mark and takes in its neighbour
    // only while the two stay below the fill limit.
    image.Erase(45000, 40000);
    EXPECT_EQ(image.ChunkLengths(), (std::vector<std::size_t>{45000, 5000, 50000, 20000}));
    // This takes 40000 bytes from the third chunk and leaves 10000. Now the short neighbours fit
    // together: 5000 + 10000 + 20000 = 35000.
    image.Erase(45000 + 5000, 40000);
    EXPECT_EQ(image.ChunkLengths(), (std::vector<std::size_t>{45000, 35000}));
    EXPECT_TRUE(image.MinChunkLength());
    EXPECT_EQ(image.Total(), 80000u);
    image.Erase(0, 80000);
    EXPECT_EQ(image.ChunkLengths(), std::vector<std::size_t>{0});
}

TEST(YbFileImage, PatternsAcrossChunks) {
    YbFileImage image;
    std::string bytes(100000, '.');
    bytes.replace(49998, 4, "ABCD");  // over the border of the first two chunks
    bytes.replace(10, 4, "ABCD");
    image.Append(bytes.data(), bytes.size());
    ASSERT_GT(image.ChunkLengths().size(), 1u);
    // The address limits where a match may begin: searching forward from 11 passes over the match
    // at 10, and searching backward from 49997 misses the one that begins at 49998.
    EXPECT_EQ(image.FindForward("ABCD", 11), 49998u);
    EXPECT_EQ(image.FindForward("ABCD", 0), 10u);
    EXPECT_EQ(image.FindBackward("ABCD", 99999), 49998u);
    EXPECT_EQ(image.FindBackward("ABCD", 49997), 10u);
    EXPECT_FALSE(image.FindForward("ABCD", 49999));
    EXPECT_EQ(image.Read(49997, 6), ".ABCD.");
}

// The hex editor on a real program file: overwrite, insert and delete through the view, save,
// and cmp lists exactly the bytes the same edits change in a copy made without the editor.
TEST_F(FileFolder, EditsOfAProgramFileReachTheFileAndNothingElse) {
    const std::filesystem::path original = dir_ / "original";
    const std::filesystem::path edited = dir_ / "edited";
    std::filesystem::copy_file("/bin/true", original);
    std::filesystem::copy_file(original, edited);
    std::string expected = ReadFile(original);
    ASSERT_GT(expected.size(), 0x400u);

    YbFileBuffer buffer;
    YbAbstractFileView view;
    std::string reason;
    ASSERT_TRUE(buffer.Load(edited.string(), reason)) << reason;
    view.visibleColumns = 200;
    view.SetDocument(&buffer);
    // A selection whose two ends are equal is a plain caret. The area decides whether typed keys
    // are taken as hex digits or as characters.
    auto select = [&](std::uint64_t at, std::uint32_t area) {
        HvPosition p;
        p.Init(&view, at, true);
        p.area = area;
        view.SetSelection(p, p, false);
    };
    {
        InsertMode overwrite(false);
        select(0x40, HvPosition::kHexArea);
        // In the hex area two digits make one byte: 5 and then a give 0x5a.
        view.TypeCharacter('5');
        view.TypeCharacter('a');
        select(0x41, HvPosition::kCharArea);
        view.TypeCharacter('Q');
    }
    expected[0x40] = 0x5a;
    expected[0x41] = 'Q';
    {
        InsertMode insert(true);
        select(0x100, HvPosition::kCharArea);
        view.TypeCharacter('I');
        view.TypeCharacter('J');
        select(0x10a, HvPosition::kHexArea);
        // DeleteUnits(0) removes the byte at the caret, 0x10a, and DeleteUnits(1) the one before
        // it, 0x109. Together they match the erase of two bytes from 0x109 in the expected copy.
        view.DeleteUnits(0);
        view.DeleteUnits(1);
    }
    // Two bytes come in and two go out, so the length ends as it began and both files can be
    // compared offset by offset.
    expected.insert(0x100, "IJ");
    expected.erase(0x109, 2);
    ASSERT_EQ(buffer.Length(), expected.size());

    ASSERT_TRUE(buffer.Save(edited.string(), reason)) << reason;
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_TRUE(buffer.IsAtSavedPosition());
    // cmp pads its columns; the words are what counts.
    std::istringstream words(RunCapture("cmp -l '" + original.string() + "' '" + edited.string() + "'"));
    std::string listed, word;
    // Each difference is three words, offset and two values, so every third word ends a line, as
    // in CmpList.
    for (int n = 1; words >> word; ++n) listed += word + (n % 3 == 0 ? "\n" : " ");
    const std::string changes = CmpList(ReadFile(original), expected);
    // Two empty lists would also be equal; this makes sure that the edits changed something.
    EXPECT_FALSE(changes.empty());
    EXPECT_EQ(listed, changes);
    EXPECT_EQ(ReadFile(edited), expected);
}

TEST_F(FileFolder, UndoingEveryEditReturnsToTheSavedFile) {
    const std::filesystem::path file = dir_ / "program";
    std::filesystem::copy_file("/bin/true", file);
    YbFileBuffer buffer;
    YbAbstractFileView view;
    std::string reason;
    ASSERT_TRUE(buffer.Load(file.string(), reason)) << reason;
    view.SetDocument(&buffer);
    InsertMode insert(true);
    for (const char ch : std::string("0a1b")) {
        view.TypeCharacter(ch);
        EXPECT_FALSE(buffer.IsAtSavedPosition());
    }
    view.MoveCaret(HvAbstractView::kForward, true, 7);
    view.DeleteUnits(0);
    // Shows that the edits took effect; otherwise an undo that does nothing would pass the checks
    // below.
    ASSERT_NE(buffer.Image().Read(0, buffer.Image().Total()), ReadFile(file));
    while (buffer.CanUndo()) view.Undo();
    // The saved position is reached by undoing alone, without a save.
    EXPECT_TRUE(buffer.IsAtSavedPosition());
    EXPECT_EQ(buffer.Image().Read(0, buffer.Image().Total()), ReadFile(file));
}

TEST_F(FileFolder, FilesOf4GiBAreRefused) {
    const std::filesystem::path huge = dir_ / "huge";
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // 0x100000000 is exactly 4 GiB, the smallest size that no longer fits in 32 bits.
        ASSERT_EQ(::ftruncate(fd, 0x100000000ll), 0);  // sparse: no disk space
        ::close(fd);
    }
    YbFileBuffer buffer;
    // These three bytes show that a refused load leaves the earlier content in place.
    buffer.Insert(0, 3, "abc");
    std::string reason;
    EXPECT_FALSE(buffer.Load(huge.string(), reason));
    EXPECT_NE(reason.find("4 GiB"), std::string::npos) << reason;
    EXPECT_EQ(buffer.Length(), 3u);
    // A directory is no file to edit.
    EXPECT_FALSE(buffer.Load(dir_.string(), reason));
}

namespace {

class AnsweringReporter : public platform::Reporter {
public:
    explicit AnsweringReporter(Answer answer) : answer_(answer) {}
    Answer Ask(const Prompt& prompt) override {
        ++questions;
        // The fixed answer goes to yes/no questions only; other prompts are counted too but get
        // their default.
        return prompt.buttons == Buttons::YesNo ? answer_ : DefaultAnswer(prompt);
    }
    int questions = 0;

private:
    Answer answer_;
};

}  // namespace

TEST_F(FileFolder, ReloadAsksBeforeDroppingChanges) {
    const std::filesystem::path file = dir_ / "data";
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the document opens it.
    std::ofstream(file, std::ios::binary) << "old";
    YbMfcDoc document;
    std::string reason;
    ASSERT_TRUE(document.OnOpenDocument(file.string(), reason)) << reason;
    EXPECT_EQ(document.Title(), "data");
    document.Buffer().Write(0, 1, "O");
    EXPECT_EQ(document.Title(), "data *");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "newer";

    AnsweringReporter no(platform::Reporter::Answer::No);
    {
        platform::ScopedReporter scoped(no);
        document.ReloadFromDisk();
    }
    EXPECT_EQ(no.questions, 1);
    // Ten bytes are asked for and three come back: a read past the end is cut to what there is.
    EXPECT_EQ(document.Buffer().Image().Read(0, 10), "Old");
    AnsweringReporter yes(platform::Reporter::Answer::Yes);
    {
        platform::ScopedReporter scoped(yes);
        document.ReloadFromDisk();
    }
    EXPECT_EQ(document.Buffer().Image().Read(0, 10), "newer");
    EXPECT_EQ(document.Title(), "data");
    // The old edits belong to content that has been replaced, so the reload drops them from the
    // undo stack.
    EXPECT_FALSE(document.Buffer().CanUndo());
    // Saving clears the undo stack and the mark.
    document.Buffer().Write(0, 1, "N");
    ASSERT_TRUE(document.OnSaveDocument(file.string(), reason)) << reason;
    EXPECT_EQ(document.Title(), "data");
    EXPECT_FALSE(document.Buffer().CanUndo());
    ::chmod(file.c_str(), 0444);
    document.SetPathName(file.string());
    // Root may write to a file in spite of mode 0444, so the suffix appears only for other users.
    EXPECT_EQ(document.Title(), ::geteuid() == 0 ? "data" : std::string("data") + HvText::kReadOnlySuffix);
}
