// The number rules of the emulator dialogs' fields, their text forms, the key filter, and the
// pattern text of a data and mask pair.
#include "debugger/emulator/gui/CGmNumEdit.h"

#include <gtest/gtest.h>

#include <QTest>

#include "debugger/emulator/gui/EmuDlgSupport.h"
#include "debugger/gui/windows/test/QtTestApp.h"

namespace {

TEST(CGmNumEdit, ReadsDecimalOctalAndHexadecimalTexts) {
    struct Case {
        const char* text;
        bool valid;
        std::optional<std::uint64_t> value;
    };
    // Blank text is valid but has no value, which differs from refused text. A leading 0 means
    // octal, so 017 is 1 * 8 + 7 = 15 and 09 is refused for its digit 9. The last row is the
    // largest 64-bit number.
    const Case cases[] = {
        {"", true, std::nullopt},
        {"   ", true, std::nullopt},
        {"7", true, 7},
        {"G", false, std::nullopt},
        {"x", false, std::nullopt},
        {" 42 ", true, 42},
        {"0x1f", true, 31},
        {"0X1f", true, 31},
        {"0x1G", false, std::nullopt},
        {"09", false, std::nullopt},
        {"017", true, 15},
        {"1a", false, std::nullopt},
        {"-1", false, std::nullopt},
        {"18446744073709551615", true, 18446744073709551615ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CGmNumEdit::IsValidText(c.text), c.valid) << c.text;
        EXPECT_EQ(CGmNumEdit::ValueOf(c.text), c.value) << c.text;
    }
    EXPECT_EQ(CGmNumEdit::Format(31, 8), "037");
    EXPECT_EQ(CGmNumEdit::Format(31, 10), "31");
    EXPECT_EQ(CGmNumEdit::Format(31, 16), "0x1F");
}

// A refused key restores the old text and selects all of it.
TEST(CGmNumEdit, AKeyThatSpoilsTheNumberIsTakenBack) {
    CGmNumEdit field(16);
    field.setText("0x1");
    field.setCursorPosition(3);
    QTest::keyClick(&field, Qt::Key_G, Qt::NoModifier);
    EXPECT_EQ(field.text().toStdString(), "0x1");
    EXPECT_EQ(field.selectedText().toStdString(), "0x1") << "all of it selected";
    // Moving the cursor drops the selection; otherwise the next key would replace the whole text
    // instead of being appended.
    field.setCursorPosition(3);
    QTest::keyClick(&field, Qt::Key_F, Qt::NoModifier);
    EXPECT_EQ(field.text().toStdString(), "0x1f");
    EXPECT_EQ(field.Value(), 31u);
    field.setText("0");
    field.setCursorPosition(1);
    QTest::keyClick(&field, Qt::Key_9, Qt::NoModifier);
    EXPECT_EQ(field.text().toStdString(), "0") << "09 is no number";
}

// A mask bit of 1 shows the data bit and a 0 shows X: 0xA5 is 10100101, and 0xF0 keeps its upper
// half, 1010. Data and mask are each limited to a byte, so 256 and 0x100 are refused, while an
// empty field gives no pattern at all.
TEST(EmuPattern, ShowsMaskedBitsAsXAndRefusesOversizedValues) {
    EXPECT_EQ(emugui::PatternText("0xA5", "0xF0"), "1010XXXX");
    EXPECT_EQ(emugui::PatternText("0xFF", "0xFF"), "11111111");
    EXPECT_EQ(emugui::PatternText("0", "0"), "XXXXXXXX");
    EXPECT_EQ(emugui::PatternText("256", "0xFF"), "Bad input");
    EXPECT_EQ(emugui::PatternText("1", "0x100"), "Bad input");
    EXPECT_EQ(emugui::PatternText("", "0xFF"), std::nullopt) << "the shown pattern stays";
    EXPECT_EQ(emugui::PatternText("0x", "0xFF"), "00000000") << "a hex prefix alone reads as 0";
}

}  // namespace
