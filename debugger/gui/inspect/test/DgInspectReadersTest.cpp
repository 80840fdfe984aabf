// One stopped program, two readers: probixbat stops the program at a source line and prints
// the watch expressions in each format with a macro file; the expression windows' models stopped
// at the same place in-process show the same values.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "debugger/gui/inspect/DgExprOptions.h"
#include "debugger/gui/inspect/DgExprView.h"
#include "debugger/gui/inspect/DgFormatDict.h"
#include "debugger/gui/inspect/DgHoverText.h"
#include "debugger/gui/inspect/test/DgInspectProgram.h"

namespace {

// The expressions and the macro language's format letter of each display format.
const char* const kExpressions[] = {"counter", "origin.y", "table[2]", "twice", "depth", "p->x", "bytes[2]"};
// Kept apart from the expressions above because the macro prints them with %c, while the window
// adds quotes and a hex code that Character has to strip.
const char* const kCharacters[] = {"letter", "origin.tag", "p->tag"};
// One round of the comparison: the tag opens the printed line and is the key it is found by, so
// tags have to differ and hold no blanks.
struct Format {
    const char* tag;
    int code;     // the windows' display format
    char letter;  // __message's
};
const Format kFormats[] = {{"dec", 3, 'd'}, {"hex", 4, 'x'}, {"bin", 1, 'b'}};

// The digits of a window's value: without the 0x and 0b prefixes.
std::string Digits(const std::string& text) {
    // "0x002A" becomes "002A"; leading zeros stay, so both readers must pad alike. Decimal text
    // such as "-4" passes unchanged.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'b')) return text.substr(2);
    return text;
}

// The character of "'Q' (0x51)".
std::string Character(const std::string& text) {
    // Text that does not open with a quote comes back whole, so a failed comparison shows what the
    // window really gave.
    return text.size() >= 3 && text[0] == '\'' ? text.substr(1, 1) : text;
}

// Splits at any run of blanks, so a printed value has to be free of blanks to stay one word. An
// empty line gives no words.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Leaves building and starting to the test, because probixbat has to run on the built program
// before the in-process session starts.
class TwoReaders : public InspectProgram {
protected:
    void SetUp() override {
        // Formats and options are kept outside the views, so a format chosen by an earlier test
        // would otherwise show up in this one.
        DgResetFormatDictionaries();
        DgSetExprOptions(DgExprOptions{});
    }
    void TearDown() override {
        DgResetFormatDictionaries();
        InspectProgram::TearDown();
    }
    // Each line probixbat printed, by its first word.
    std::map<std::string, std::vector<std::string>> ProbixbatShows() {
        std::string show = "show() {\n";
        for (const Format& f : kFormats) {
            // The line for "dec" begins: __message "dec", " ", counter:%d, " ", origin.y:%d. The
            // blanks between the values are what Words splits on later.
            show += "  __message \"" + std::string(f.tag) + "\"";
            for (const char* e : kExpressions) show += ", \" \", " + std::string(e) + ":%" + f.letter;
            show += ";\n";
        }
        show += "  __message \"chr\"";
        for (const char* e : kCharacters) show += ", \" \", " + std::string(e) + ":%c";
        show += ";\n  __message \"as\", \" \", *(unsigned char*)&counter:%d, \" \", *(signed char*)&origin.y:%d;\n}\n";
        // The breakpoint carries show() as its action and sits at the location the in-process
        // session runs to, so both readers see the same moment.
        show += "execUserSetup() { __setCodeBreak(\"" + InspectStop(name_) + "\", 0, \"\", \"TRUE\", \"show()\"); }\n";
        box_.Write("show.mac", show);
        const std::string kit = e2e::DistDir() + "/sam8/";
        const std::string bin = e2e::DistDir() + "/common/bin/";
        const e2e::RunResult run =
            e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"), program_,
                               "--plugin", bin + "mimicbatch.so", "--silent", "--cycles", "1000000", "--macro",
                               box_.Path("show.mac"), "--backend", "--core", "sam8", "-d", "sim", "-p",
                               kit + "config/iosam8.ddf"},
                      .dir = box_.Dir(),
                      .splitErr = true});
        // A fatal assertion needs a function returning void, so this one only records the failure;
        // the caller then checks that the tagged lines are there.
        EXPECT_EQ(run.code, 0) << run.err;
        std::map<std::string, std::vector<std::string>> shown;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> words = Words(line);
            // Blank lines have no first word and are passed over. The first line with a given tag
            // wins, so a later one cannot replace it.
            if (!words.empty() && shown.count(words[0]) == 0) shown[words[0]] = words;
        }
        return shown;
    }
};

}  // namespace

TEST_F(TwoReaders, TheWindowsShowWhatProbixbatPrints) {
    static int programs = 0;
    name_ = "readers" + std::to_string(++programs);
    ASSERT_NO_FATAL_FAILURE(Build(name_, kInspectProgram));
    std::map<std::string, std::vector<std::string>> shown = ProbixbatShows();
    // Fatal on purpose: operator[] below would make an empty entry for a missing tag, and indexing
    // its words would run past the end.
    for (const char* tag : {"dec", "hex", "bin", "chr", "as"}) ASSERT_EQ(shown.count(tag), 1u) << tag;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo(InspectStop(name_).c_str()));

    // Watch in each display format.
    DgExprWatchView watch;
    watch.SetWindowNumber(1);
    for (const char* e : kExpressions) watch.AppendExpression(e);
    for (const char* e : kCharacters) watch.AppendExpression(e);
    // A second counter row, so that showing it as another type leaves the first counter row as it
    // is. Rows 0 to 6 are the expressions, 7 to 9 the characters and 10 this one.
    watch.AppendExpression("counter");
    watch.Rebuild();
    const int count = static_cast<int>(std::size(kExpressions));
    for (const Format& f : kFormats) {
        for (int row = 0; row < count; ++row) watch.SetFormat(row, f.code);
        for (int row = 0; row < count; ++row) {
            DgExprRowData data;
            watch.GetRowData(row, data);
            // Word 0 is the tag, so the value of row 2 is word 3. A short line has to stop the
            // test before it is indexed.
            ASSERT_LT(static_cast<std::size_t>(row + 1), shown[f.tag].size());
            EXPECT_EQ(Digits(data.value), shown[f.tag][row + 1]) << f.tag << " " << kExpressions[row];
        }
    }
    for (int i = 0; i < static_cast<int>(std::size(kCharacters)); ++i) {
        DgExprRowData data;
        watch.GetRowData(count + i, data);
        EXPECT_EQ(Character(data.value), shown["chr"][i + 1]) << kCharacters[i];
    }
    // Show as unsigned char: the first byte of counter's place.
    const int asRow = count + static_cast<int>(std::size(kCharacters));
    // The 2 selects unsigned char, as the type check below confirms. Whether the first byte of
    // counter is its 7 or a zero depends on the target's byte order; the test only asks that both
    // readers agree.
    watch.SetShowAs(asRow, 2);
    watch.SetFormat(asRow, 3);
    DgExprRowData as;
    watch.GetRowData(asRow, as);
    EXPECT_EQ(as.type, "unsigned char");
    EXPECT_EQ(as.value, shown["as"][1]);

    // Locals, Auto, Statics, QuickWatch and the hover, in their default format (decimal).
    const auto decimal = [&](const char* expression) {
        for (int row = 0; row < count; ++row)
            if (std::string(kExpressions[row]) == expression) return shown["dec"][row + 1];
        // An expression missing from the list gives "?", which matches no printed number. It is
        // wrapped in std::string because both returns of the lambda must have the same type.
        return std::string("?");
    };
    DgExprLocalsView locals;
    locals.Rebuild();
    // Collected by name, so the order of the locals does not matter; a missing one reads as an
    // empty string and fails the comparison.
    std::map<std::string, std::string> values;
    for (int row = 0; row < locals.GetRowCount(); ++row) {
        DgExprRowData data;
        locals.GetRowData(row, data);
        values[data.name] = data.value;
    }
    EXPECT_EQ(values["twice"], decimal("twice"));
    EXPECT_EQ(values["depth"], decimal("depth"));
    DgExprAutoView autos;
    autos.Rebuild();
    DgExprRowData automatic;
    ASSERT_GE(autos.GetRowCount(), 1);
    autos.GetRowData(0, automatic);
    EXPECT_EQ(automatic.name, "p->x");
    EXPECT_EQ(automatic.value, decimal("p->x"));
    DgExprGlobalsView statics;
    statics.LoadSymbols();
    statics.Rebuild();
    for (int row = 0; row < statics.GetRowCount(); ++row) {
        DgExprRowData data;
        statics.GetRowData(row, data);
        // rfind with position 0 matches at the start of the name alone, and the blank ends the
        // symbol, so a longer name beginning with counter would not match.
        if (data.name.rfind("counter ", 0) == 0) EXPECT_EQ(data.value, decimal("counter"));
    }
    DgExprQuickWatchView quick;
    quick.SetExpression(0, "table[2]");
    quick.Rebuild();
    DgExprRowData quickRow;
    quick.GetRowData(0, quickRow);
    EXPECT_EQ(quickRow.value, decimal("table[2]"));
    // With origin.y at -4 the hover reads "int origin.y = -4;", built from type, expression and
    // value.
    EXPECT_EQ(DgHoverText("origin.y"), "int origin.y = " + decimal("origin.y") + ";");
}
