/*
 * Drives the hex view, its find dialogs and the number edit as real widgets under one
 * QApplication: key events and commands go in, and document bytes, clipboard contents and menu
 * states are read back. FileWindow pairs a document loaded from disk with a shown view, and
 * Fixture writes small files for it into a folder that the environment deletes after the run. The
 * clipboard buffer and the find history are shared instances, so what one test leaves there is
 * still present in the next. Searches run on another thread, and WaitFor keeps the event loop
 * turning until they have finished.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "debugger/gui/hexview/CNumEdit.h"
#include "debugger/gui/hexview/HvClipboardBuffer.h"
#include "debugger/gui/hexview/HvFindDialogs.h"
#include "debugger/gui/hexview/HvMfcView.h"
#include "debugger/gui/hexview/YbFileMfcView.h"
#include "debugger/gui/hexview/YbMfcDoc.h"
#include "debugger/gui/hexview/test/HvTestDocs.h"
#include "debugger/gui/session/test/DgHelpTopics.h"
#include "platform/Reporter.h"

namespace {

// The folder of this run's fixture files, removed when the run ends.
std::filesystem::path FixtureDir() {
    // The process id keeps simultaneous runs apart. Each call builds the same path anew, so the
    // writer and the teardown agree on it without sharing a variable.
    return std::filesystem::temp_directory_path() / ("hv-window-" + std::to_string(::getpid()));
}

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv as long as it lives, so they are static
        // and outlast this call.
        static int argc = 1;
        static char name[] = "hexview_window_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        app_.reset();
        // The overload with an error code reports a failure instead of throwing, so a folder that
        // cannot be removed does not break the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(FixtureDir(), ignored);
    }

private:
    std::unique_ptr<QApplication> app_;
};
// googletest takes ownership of the environment and deletes it; it must not be deleted here.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Records the messages a test provokes instead of showing them.
class RecordingReporter : public platform::Reporter {
public:
    // Answers at once with the prompt's default, so no modal question can hold up the test.
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        return DefaultAnswer(prompt);
    }
    std::vector<std::string> texts;
};

// A stop poller that says stop once a flag is set.
template <class Condition>
bool WaitFor(Condition condition) {
    // 6000 turns of 10 ms give about a minute before the wait gives up. Events are processed in
    // each turn, since results posted to the GUI thread arrive only while its loop runs.
    for (int i = 0; i < 6000 && !condition(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked once more, so a condition that came true in the last turn still counts.
    return condition();
}

// The document is declared before the view, so the view, which was given a pointer to it, is
// destroyed first.
struct FileWindow {
    explicit FileWindow(const std::string& path) {
        std::string reason;
        // EXPECT, because the fatal ASSERT macros return from the function and cannot be used in a
        // constructor. After a failed load the window is still built.
        EXPECT_TRUE(document.OnOpenDocument(path, reason)) << reason;
        view = std::make_unique<YbFileMfcView>(&document);
        view->resize(760, 300);
        view->show();
        view->OnInitialUpdate();
        view->setFocus();
        QApplication::processEvents();
    }
    // Reads the whole image in memory, so unsaved edits show up here while the file on disk is
    // unchanged.
    std::string Bytes() { return document.Buffer().Image().Read(0, document.Buffer().Image().Total()); }

    YbMfcDoc document;
    std::unique_ptr<YbFileMfcView> view;
};

// Truncates a file of the same name, so a test starts with exactly the given bytes.
std::filesystem::path Fixture(const std::string& name, const std::string& bytes) {
    const auto dir = FixtureDir();
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace

TEST(HvMfcView, ShowsAProgramFileAndTypesThroughTheGroupEditor) {
    FileWindow w("/bin/true");
    const std::string before = w.Bytes();
    EXPECT_EQ(w.document.Title(), "true");
    // A hex digit opens the editor over the caret's group; the group's last digit commits.
    QTest::keyClick(w.view.get(), Qt::Key_Right);
    // One step right puts the caret on byte 1, the 45 of the ELF signature 7f 45 4c 46; the digits
    // a and b turn it into ab.
    QTest::keyClicks(w.view.get(), "a");
    ASSERT_NE(w.view->Editor(), nullptr);
    EXPECT_EQ(w.view->Editor()->text().toStdString().substr(0, 1), "a");
    QTest::keyClicks(w.view->Editor(), "b");
    QApplication::processEvents();
    EXPECT_EQ(w.view->Editor(), nullptr);
    EXPECT_EQ(static_cast<unsigned char>(w.Bytes()[1]), 0xab);
    EXPECT_EQ(w.document.Title(), "true *");
    // Shift+End selects to the row's end, Copy gives both clipboard forms.
    QTest::keyClick(w.view.get(), Qt::Key_Home);
    QTest::keyClick(w.view.get(), Qt::Key_End, Qt::ShiftModifier);
    w.view->OnCmdMsg(HvMfcView::kCmdCopy);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(HvMfcView::kBinaryDataMime));
    // 12 bytes of header and the 16 bytes of one row.
    EXPECT_EQ(data->data(HvMfcView::kBinaryDataMime).size(), 12 + 16);
    EXPECT_EQ(data->text().toStdString().substr(0, 12), "7f ab 4c 46 ");

    QDir().mkpath(ZT_TEST_BINARY_DIR "/../../../screens");
    w.view->grab().save(ZT_TEST_BINARY_DIR "/../../../screens/hexview-file.png");
    // A single undo takes back both digits, as the group was committed as one edit.
    w.view->OnCmdMsg(HvMfcView::kCmdUndo);
    EXPECT_EQ(w.Bytes(), before);
    EXPECT_EQ(w.document.Title(), "true");
}

TEST(HvMfcView, ClipboardTextForms) {
    FixedDoc doc(0, 16, 2);
    HvMfcView view;
    view.OnInitialUpdate(&doc);
    // The units are two bytes wide here: "AB" becomes 41 00 42 00 and is followed by a zero unit,
    // six bytes in all.
    view.TextToUnits("AB");
    HvClipboardBuffer& clip = HvClipboardBuffer::Instance();
    ASSERT_EQ(clip.byteLength, 6u);
    EXPECT_EQ(clip.units, (std::vector<std::uint8_t>{0x41, 0, 0x42, 0, 0, 0}));
    // As a signed char 0xE9 is negative, so widening fills the upper byte with ones: FFE9, stored
    // low byte first.
    view.TextToUnits("\xE9");
    EXPECT_EQ(clip.units[0], 0xE9);
    EXPECT_EQ(clip.units[1], 0xFF);

    FixedDoc bytes(0, 16, 1);
    HvMfcView grouped;
    grouped.OnInitialUpdate(&bytes);
    grouped.ViewLogic().SetUnitsPerGroup(2);
    clip.Fill("\x0a\x1b\x2c\x3d", 4, true, 8, 1, 2);
    EXPECT_EQ(grouped.UnitsToText(), "0a1b 2c3d");
    // The length is passed explicitly, so the zero byte in the middle counts; it comes out as a
    // dot.
    clip.Fill("a\0b", 3, true, 8, 1, 1);
    HvMfcView single;
    single.OnInitialUpdate(&bytes);
    HvPosition p;
    p.Init(&single.ViewLogic(), 0, true);
    p.area = HvPosition::kCharArea;
    single.ViewLogic().SetSelection(p, p, false);
    EXPECT_EQ(single.UnitsToText(), "a.b");
}

TEST(HvMfcView, APastedBlockThatStatesMoreThanItHoldsIsRefused) {
    FileWindow w(Fixture("paste", "0123456789").string());
    HvClipboardBuffer::Instance().Fill("zz", 2, true, 8, 1, 1);
    std::string block = HvClipboardBuffer::Instance().ToBinaryData();
    block[0] = 100;  // 100 bytes stated, 2 there
    // The clipboard takes ownership of the mime data, so the second paste needs a newly allocated
    // object.
    auto* data = new QMimeData;
    data->setData(HvMfcView::kBinaryDataMime, QByteArray(block.data(), static_cast<int>(block.size())));
    QApplication::clipboard()->setMimeData(data);
    w.view->OnCmdMsg(HvMfcView::kCmdPaste);
    EXPECT_EQ(w.Bytes(), "0123456789");
    // With the stated length matching the two bytes present, the same block is accepted, so the
    // length alone caused the refusal.
    block[0] = 2;
    data = new QMimeData;
    data->setData(HvMfcView::kBinaryDataMime, QByteArray(block.data(), static_cast<int>(block.size())));
    QApplication::clipboard()->setMimeData(data);
    w.view->OnCmdMsg(HvMfcView::kCmdPaste);
    EXPECT_EQ(w.Bytes(), "zz23456789");
}

// The find dialog searches on its worker while the GUI thread goes on painting and editing the
// same document; the worker reads only its snapshot, and the match is selected on the GUI
// thread when the search is done.
TEST(HvFindDialog, SearchesASnapshotOnItsWorker) {
    RecordingReporter reporter;
    platform::ScopedReporter scoped(reporter);
    std::string bytes(3000000, '.');
    bytes.replace(2500000, 6, "needle");
    FileWindow w(Fixture("find", bytes).string());
    HvFindDialog dialog(w.view.get());
    dialog.show();
    auto* box = dialog.findChild<QComboBox*>("4096");
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(box), "DG_DLG_BINARY_FIND");
        HvReplaceDialog replace(w.view.get());
        EXPECT_EQ(help.F1(&replace), "DG_DLG_BINARY_REPLACE");
    }
    box->setEditText("needle");
    dialog.StartFind(true);
    // The view keeps changing meanwhile; the search is not disturbed by it.
    HvAbstractView& logic = w.view->ViewLogic();
    for (int i = 0; i < 20 && dialog.Busy(); ++i) {
        logic.MoveCaret(HvAbstractView::kForward, false, 1);
        // repaint() paints at once instead of posting an event, so each turn really draws while
        // the search may be running.
        w.view->repaint();
    }
    ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
    // The match covers six bytes from 2500000, and the upper end of the selection is exclusive.
    EXPECT_EQ(logic.Lower().address, 2500000u);
    EXPECT_EQ(logic.Higher().address, 2500006u);
    EXPECT_TRUE(reporter.texts.empty());
    EXPECT_EQ(HvFindHistory::Instance().findTexts.front(), "needle");

    // Not found: the message, the dialog stays.
    HvFindDialog again(w.view.get());
    again.show();
    again.findChild<QComboBox*>("4096")->setEditText("missing");
    again.StartFind(true);
    // The end of the search and the message are awaited separately, as they need not arrive in the
    // same turn.
    ASSERT_TRUE(WaitFor([&] { return !again.Busy(); }));
    ASSERT_TRUE(WaitFor([&] { return !reporter.texts.empty(); }));
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.findChild<QPushButton*>("2")->text(), "Cancel");
    EXPECT_EQ(logic.Lower().address, 2500000u);
}

TEST(HvMfcView, ContextMenuFollowsTheCommandsStates) {
    FileWindow w(Fixture("menu", "0123456789").string());
    std::unique_ptr<QMenu> menu = w.view->MakeContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName().toStdString(), "1798");
    // Actions are found by their command id in decimal. The menu is captured by reference, so
    // after it is replaced below the lookup goes to the new one.
    auto item = [&](std::uint32_t id) { return menu->findChild<QAction*>(QString::number(id)); };
    ASSERT_NE(item(HvMfcView::kCmdUndo), nullptr);
    EXPECT_FALSE(item(HvMfcView::kCmdUndo)->isEnabled());
    EXPECT_FALSE(item(HvMfcView::kCmdCopy)->isEnabled());
    EXPECT_TRUE(item(HvMfcView::kCmdGroup1)->isChecked());
    EXPECT_FALSE(item(HvMfcView::kCmdGroup2)->isChecked());
    item(HvMfcView::kCmdGroup2)->trigger();
    EXPECT_EQ(w.view->ViewLogic().unitsPerGroup, 2u);
    menu = w.view->MakeContextMenu();
    EXPECT_TRUE(item(HvMfcView::kCmdGroup2)->isChecked());
    EXPECT_FALSE(item(HvMfcView::kCmdReplace)->isEnabled());
    // A view without a menu has none.
    FixedDoc doc(0, 16, 1);
    HvMfcView plain;
    plain.OnInitialUpdate(&doc);
    EXPECT_EQ(plain.MakeContextMenu(), nullptr);
}

TEST(CNumEdit, FormsAndFilter) {
    // Results are padded with zeros. In base 10 a width of 4 gives five digits, as many as 65535,
    // the largest four-digit hexadecimal value, needs.
    EXPECT_EQ(CNumEdit::Format(26, 16, 4), "001A");
    EXPECT_EQ(CNumEdit::Parse("001A", 16, 4), 26u);
    EXPECT_EQ(CNumEdit::Format(5, 2, 8), "00000101");
    EXPECT_EQ(CNumEdit::Format(42, 10, 4), "00042");
    EXPECT_EQ(CNumEdit::Parse("", 10, 4), 0u);
    EXPECT_FALSE(CNumEdit::Accepts('g', 16));
    EXPECT_TRUE(CNumEdit::Accepts('f', 16));
    CNumEdit edit(2);
    edit.SetDigitCount(8);
    edit.SetValue(5);
    // Bit 0 is the leftmost digit: 00000101 becomes 10000101, that is 128 + 5 = 133.
    edit.ToggleBit(0);
    EXPECT_EQ(edit.GetValue(), 133u);
    // 2 is no binary digit, so the key leaves the text as it was.
    QTest::keyClicks(&edit, "2");
    EXPECT_EQ(edit.text().toStdString(), "10000101");
    std::string log = "a\nb\nc\nd";
    // The cut falls before the line break that precedes the kept lines, so that break stays in
    // front of c. Text with fewer lines than asked for is left alone.
    KeepLastLines(log, 2);
    EXPECT_EQ(log, "\nc\nd");
    KeepLastLines(log, 5);
    EXPECT_EQ(log, "\nc\nd");
}
