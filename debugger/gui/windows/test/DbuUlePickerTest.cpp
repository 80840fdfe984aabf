// The location picker on real widgets, offscreen, over location services the test answers: the
// form an initial text selects, and the checks of each form on OK.
#include <gtest/gtest.h>

#include <QTest>

#include "debugger/gui/windows/DbuUlePicker.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "platform/Reporter.h"

namespace {

// Parse knows three literal texts, one for each form; for the rest it returns a default Parsed,
// which is how the tests get a text that no form recognises.
struct Services : DbuUleServices {
    std::vector<std::string> SelectableZones() override { return {"Bank0", "Code", "Xram"}; }
    Parsed Parse(const std::string& text) override {
        Parsed p;
        if (text == "Code:0x1234") {
            p.kind = kAbsolute;
            p.zone = "Code";
            p.address = 0x1234;
        } else if (text == "count + 1") {
            p.kind = kExpression;
        } else if (text == "{main.c}.12.3") {
            p.kind = kSource;
            p.file = "main.c";
            p.line = 12;
            p.column = 3;
        }
        return p;
    }
    bool ValidAddress(const std::string& zone, std::uint64_t address) override {
        // Only Code has valid addresses, 0 to 0xffff, so 0x1234 passes in Code and is refused in
        // Xram.
        return zone == "Code" && address < 0x10000;
    }
    std::string AbsoluteText(const std::string& zone, std::uint64_t address) override {
        // The address is written in decimal, so every spelling of the same number gives one text.
        return zone + ":" + std::to_string(address);
    }
    std::string SourceText(const std::string& file, std::uint32_t line, std::uint32_t column) override {
        return "{" + file + "}." + std::to_string(line) + "." + std::to_string(column);
    }
    bool Compiles(const std::string& expression) override { return expression != "1 +"; }
    bool FileExists(const std::string& path) override { return path == "main.c"; }
};

// Answers each prompt with Ok at once, so a refusal in accept() does not wait for a user, and
// keeps the prompt's text.
struct Prompts : platform::Reporter {
    Answer Ask(const Prompt& prompt) override {
        seen.push_back(prompt.text);
        return Answer::Ok;
    }
    std::vector<std::string> seen;
};

TEST(DbuUlePicker, TheInitialTextChoosesTheForm) {
    QtTestApp::App();
    auto services = std::make_shared<Services>();
    DbuUlePicker absolute("Code:0x1234", services);
    EXPECT_EQ(absolute.SelectedForm(), DbuUlePicker::kAbsoluteForm);
    EXPECT_EQ(absolute.Address()->text(), "0x1234");
    EXPECT_EQ(absolute.Zone()->currentText(), "Code");
    absolute.show();
    EXPECT_TRUE(absolute.Address()->isVisible());
    EXPECT_FALSE(absolute.File()->isVisible());

    // Services does not recognise this text, so the picker falls back to the source form with an
    // empty file and position 1, 1.
    DbuUlePicker garbage("}{", services);
    EXPECT_EQ(garbage.SelectedForm(), DbuUlePicker::kSourceForm);
    EXPECT_EQ(garbage.File()->text(), "");
    EXPECT_EQ(garbage.Row()->text(), "1");
    EXPECT_EQ(garbage.Column()->text(), "1");
    EXPECT_EQ(garbage.Zone()->currentText(), "Bank0");  // none chosen: the first

    DbuUlePicker source("{main.c}.12.3", services);
    EXPECT_EQ(source.Row()->text(), "12");
    DbuUlePicker expression("count + 1", services);
    EXPECT_EQ(expression.Expression()->text(), "count + 1");
}

TEST(DbuUlePicker, EachFormChecksItsFieldsOnOk) {
    QtTestApp::App();
    Prompts prompts;
    // Declared after `prompts` and so destroyed before it; the reporter outlives its registration.
    platform::ScopedReporter scoped(prompts);
    auto services = std::make_shared<Services>();
    // Decimal, octal and hexadecimal give the same location.
    for (const char* address : {"20", "024", "0x14"}) {
        // 024 is 2 * 8 + 4 and 0x14 is 16 + 4, both 20; AbsoluteText then gives Code:20 for all
        // three.
        DbuUlePicker picker("Code:0x1234", services);
        picker.Address()->setText(address);
        picker.accept();
        EXPECT_EQ(picker.Result(), "Code:20") << address;
    }
    // The address 0x1234 stays as parsed and only the zone changes, so the refusal comes from the
    // pair and not from the number.
    DbuUlePicker outside("Code:0x1234", services);
    outside.Zone()->setCurrentText("Xram");
    outside.accept();
    EXPECT_EQ(outside.Refusal(), "The address is not valid in that zone");

    struct Case {
        const char* file;
        const char* row;
        const char* column;
        const char* refusal;
    };
    const Case cases[] = {
        {"main.c", "0", "4", "Row and column must be > 0"},
        {"main.c", "4", "0", "Row and column must be > 0"},
        {"gone.c", "4", "2", "The file does not exist"},
        {"main.c", "4", "2", ""},
    };
    for (const Case& c : cases) {
        // The empty text is unknown to Parse too, which opens the source form these cases fill in.
        DbuUlePicker picker("", services);
        picker.show();
        picker.File()->setText(c.file);
        picker.Row()->setText(c.row);
        picker.Column()->setText(c.column);
        picker.accept();
        EXPECT_EQ(picker.Refusal(), c.refusal) << c.row << "," << c.column;
        // Result is compared only for the accepted row; the other cases end at their refusal.
        if (std::string(c.refusal).empty()) EXPECT_EQ(picker.Result(), "{main.c}.4.2");
    }

    // Services::Compiles accepts blanks, so the first refusal must come from the picker's own
    // check; the second comes from Compiles.
    for (const char* text : {"   ", "1 +"}) {
        DbuUlePicker picker("count + 1", services);
        picker.Expression()->setText(text);
        picker.accept();
        EXPECT_EQ(picker.Refusal(), "Invalid Expression");
    }
    DbuUlePicker trimmed("count + 1", services);
    trimmed.Expression()->setText("  n * 2 ");
    trimmed.accept();
    // The outer blanks go, the inner ones stay.
    EXPECT_EQ(trimmed.Result(), "n * 2");
    // Shows that refusals also reach the reporter and are not only kept in Refusal().
    EXPECT_FALSE(prompts.seen.empty());
}

}  // namespace
