// The Memory window offscreen over the simulated program: the rows it paints show the bytes
// the kernel reads, a byte typed into it reaches the target, and its screen is kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <memory>

#include "common/winutil/YuCmdComboBox.h"
#include "debugger/gui/memory/DgMemoryDialogs.h"
#include "debugger/gui/memory/DgMemoryMfcView.h"
#include "debugger/gui/session/test/DgHelpTopics.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "platform/Reporter.h"

namespace {

// Two tests share one fixture. Each builds the small C program, starts it and runs it to `filled`,
// in that order, so that the table already holds its pattern. The first test drives the view
// through its address box, selection and key strokes; the second drives the dialog objects
// directly over a buffer. Both then read target memory through the kernel and compare it with what
// the GUI showed or wrote. The environment below creates the one QApplication that these widgets
// need before the first test and destroys it after the last.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must outlast SetUp and are static.
        static int argc = 1;
        static char name[] = "memorywindow_view_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
// Registration happens during static initialisation, before the tests run. Googletest takes
// ownership of the object, so it must not be deleted here.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Element i holds the low byte of i * 7 + 3: element 3 is 24, and element 47 is 332 - 256 = 76.
// The empty function gives a place to stop once the loop is done.
constexpr const char* kProgram = "unsigned char table[48];\n"
                                 "void filled(void) {}\n"
                                 "int main(void)\n"
                                 "{\n"
                                 "  int i;\n"
                                 "  for (i = 0; i < 48; ++i) table[i] = (unsigned char)(i * 7 + 3);\n"
                                 "  filled();\n"
                                 "  return table[3];\n"
                                 "}\n";

class MemoryWindow : public SimulatedCProgram {};

}  // namespace

TEST_F(MemoryWindow, ShowsAndEditsTheTargetsMemory) {
    // A fatal assertion inside a helper only returns from that helper; the wrapper is what ends
    // the test when a step fails.
    ASSERT_NO_FATAL_FAILURE(Build("table", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo("filled"));
    DgMemoryMfcDoc document;
    auto view = std::make_unique<DgMemoryMfcView>(&document);
    view->resize(700, 320);
    view->show();
    view->OnInitialUpdate();
    auto* address = view->findChild<YuCmdComboBox*>("4150");
    ASSERT_NE(address, nullptr);
    address->setEditText("table");
    QTest::keyClick(address, Qt::Key_Return);
    HvAbstractView& logic = view->ViewLogic();
    const std::uint64_t table = logic.Lower().address;
    // The upper end of the selection is exclusive, one past the table's last byte.
    EXPECT_EQ(logic.Higher().address, table + 48);

    // Every painted row of the table is what the kernel reads there.
    for (std::uint64_t row = table / 16; row <= (table + 47) / 16; ++row) {
        // Rows are numbered by address / 16, so the first and last may also hold neighbours of the
        // table. A table at 0x104 would span rows 0x10 to 0x13.
        std::uint8_t bytes[16] = {};
        ASSERT_EQ(DkReadMemory8(DcLocation(document.Buffer().CurrentZone(), row * 16), 16, bytes, 8, nullptr), 0);
        std::string expected;
        char hex[4];
        for (const std::uint8_t b : bytes) {
            std::snprintf(hex, sizeof hex, "%02x ", b);
            expected += hex;
        }
        HvRow segments;
        logic.BuildRow(segments, row);
        std::string text;
        for (const HvRowSegment& s : segments) text += s.text;
        // Skipping addressWidth characters leaves out the address column, and the 48-character
        // length stops before the text that follows the hex bytes.
        EXPECT_EQ(text.substr(logic.addressWidth, expected.size()), expected) << row;
    }

    // A byte typed in the character area is written to the target at once.
    HvPosition at;
    at.Init(&logic, table + 3, true);
    at.area = HvPosition::kCharArea;
    logic.SetSelection(at, at, false);
    QTest::keyClicks(view.get(), "Z");
    std::uint8_t byte = 0;
    ASSERT_EQ(DkReadMemory8(DcLocation(document.Buffer().CurrentZone(), table + 3), 1, &byte, 8, nullptr), 0);
    // The program left 24 here, so 'Z' (90) can only come from the typed key.
    EXPECT_EQ(byte, 'Z');
    logic.SetSelection(at, at, false);
    view->OnCmdMsg(HvMfcView::kCmdGroup2);
    EXPECT_EQ(logic.unitsPerGroup, 2u);

    address->setEditText("table");
    QTest::keyClick(address, Qt::Key_Return);
    view->OnCmdMsg(HvMfcView::kCmdGroup1);
    QApplication::processEvents();
    QDir().mkpath(ZT_TEST_BINARY_DIR "/../../../screens");
    view->grab().save(ZT_TEST_BINARY_DIR "/../../../screens/memory-window.png");
    EXPECT_FALSE(address->History().empty());
}

namespace {

class RecordingReporter : public platform::Reporter {
public:
    // Answering with the default lets a refused value return at once instead of waiting for a
    // user, and the texts stay in the order they were raised.
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        return DefaultAnswer(prompt);
    }
    std::vector<std::string> texts;
};

}  // namespace

// The Fill and Save dialogs over the simulated program: refused values keep the dialog open
// with their message, a fill writes its pattern, a save writes the image objcopy reads, and the
// next transfer dialog proposes the same file and format.
TEST_F(MemoryWindow, FillAndSaveDialogs) {
    ASSERT_NO_FATAL_FAILURE(Build("table", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo("filled"));
    RecordingReporter reporter;
    // Declared after the reporter it refers to, so it is destroyed first.
    platform::ScopedReporter scoped(reporter);
    DgMemoryBuffer buffer;
    DgAbstractMemoryView logic;
    logic.SetDocument(&buffer);
    logic.AttachBuffer(&buffer);
    ASSERT_TRUE(logic.GoTo("table", true));
    const std::uint64_t table = logic.Lower().address;
    const DkZone zone = buffer.CurrentZone();

    // Start and length: the fill covers bytes 4 to 9 of the table.
    DgMemoryFillDlg fill(&buffer, buffer.ZoneIndex(), table + 4, 6);
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(&fill), "DG_DLG_MEMORYFILL");
    }
    auto* value = fill.findChild<QLineEdit*>("4125");
    for (const char* refused : {"0x123", "0x", "12"}) {
        value->setText(refused);
        fill.accept();
        EXPECT_NE(fill.result(), QDialog::Accepted) << refused;
    }
    // One message per refused value, in loop order: three digits, no digits, no prefix.
    EXPECT_EQ(reporter.texts, (std::vector<std::string>{DgMemoryText::kOddDigits, DgMemoryText::kNotANumber,
                                                        DgMemoryText::kNoHexPrefix}));
    // A lone digit is accepted although its count is odd, and fills each byte with 05.
    value->setText("0x5");
    fill.accept();
    EXPECT_EQ(fill.result(), QDialog::Accepted);
    std::uint8_t bytes[12] = {};
    ASSERT_EQ(DkReadMemory8(DcLocation(zone, table), 12, bytes, 8, nullptr), 0);
    // Bytes 3 and 10 border the filled range and must keep the program's values, 24 and 73.
    EXPECT_EQ(bytes[3], 3 * 7 + 3);
    for (int i = 4; i < 10; ++i) EXPECT_EQ(bytes[i], 5) << i;
    EXPECT_EQ(bytes[10], 10 * 7 + 3);

    std::vector<std::string> names;
    buffer.ZoneNames(names);
    // The end address is inclusive here, unlike the selection's upper end in the view.
    DgMemoryFileTransferDlg save(false, names, buffer.ZoneIndex(), table, table + 47);
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(&save), "DG_DLG_MEMORY_SAVE");
    }
    EXPECT_EQ(save.findChild<QLineEdit*>("4126")->text().toStdString(), DgFormatNumber(table));
    // One past the zone's last address is refused, and the same dialog is then corrected and
    // accepted.
    save.findChild<QLineEdit*>("4265")->setText(QString::fromStdString(DgFormatNumber(zone.GetEnd() + 1)));
    save.accept();
    EXPECT_NE(save.result(), QDialog::Accepted);
    save.findChild<QLineEdit*>("4265")->setText(QString::fromStdString(DgFormatNumber(table + 47)));
    const std::string hex = box_.Path("dialog.hex");
    save.findChild<QLineEdit*>("4266")->setText(QString::fromStdString(hex));
    save.accept();
    ASSERT_EQ(save.result(), QDialog::Accepted);
    const std::string bin = box_.Path("dialog.bin");
    ASSERT_EQ(std::system(("objcopy -I ihex -O binary '" + hex + "' '" + bin + "'").c_str()), 0);
    std::uint8_t shown[48] = {};
    std::uint64_t got = 0;
    ASSERT_EQ(buffer.Read(table, 48, shown, nullptr, got, nullptr), 0);
    FILE* f = std::fopen(bin.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Larger than the table, so that surplus bytes in the image would make the vectors differ in
    // length.
    std::uint8_t image[64] = {};
    const std::size_t n = std::fread(image, 1, sizeof image, f);
    std::fclose(f);
    EXPECT_EQ(std::vector<std::uint8_t>(image, image + n), std::vector<std::uint8_t>(shown, shown + 48));

    DgMemoryFileTransferDlg restore(true, names, buffer.ZoneIndex(), table, table);
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(&restore), "DG_DLG_MEMORY_RESTORE");
    }
    // The path comes from the accepted save, although this is a new dialog object.
    EXPECT_EQ(restore.findChild<QLineEdit*>("4266")->text().toStdString(), hex);
    EXPECT_FALSE(restore.findChild<QLineEdit*>("4126")->isEnabled());
}
