// The ORTI reader, the model's checks and the plug-in's settings, on small files written here
// after the grammar and the rules of the file format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/plugins/rtosview/OrtiModel.h"
#include "debugger/plugins/rtosview/OrtiReader.h"
#include "debugger/plugins/rtosview/OrtiSettings.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"
#include "platform/test/TempFolder.h"

namespace {

// Runs small ORTI texts through the parser and compares the resulting model, and the warnings
// reported on the way, with what each text should give. A successful parse sets the one current
// model, OrtiCheckModel then judges it and sets its feature flags, and OrtiCollectCellProperties
// reads single cells from it. Model and reporter are global state, so the fixture resets both
// around each test. The expected error positions count on this header being four lines long:
// whatever follows it starts on row 5.
constexpr const char* kVersion = "VERSION {\n    KOIL = \"2.1\";\n    OSSEMANTICS = \"ORTI\", \"2.1\";\n};\n";

// Two object types of every attribute kind, and three objects.
const std::string kFile = std::string(kVersion) +
                          "IMPLEMENTATION TestOs {\n"
                          "    OS {\n"
                          "        ENUM \"unsigned char\" [\n"
                          "            \"NO_TASK\" = 1,\n"
                          "            \"blink\" : TASK_BLINK = 0x2,\n"
                          "            \"print\" = \"task_print_id\"\n"
                          "        ] RUNNINGTASK, \"Running task\";\n"
                          "        TOTRACE ENUM [\"idle\" = 0, \"ActivateTask\" = 4] SERVICETRACE;\n"
                          "    }, \"The operating\nsystem\";\n"
                          "    TASK {\n"
                          "        CTYPE \"unsigned char\" PRIORITY, \"Priority\"; /* a comment */\n"
                          "        CTYPE STACKSIZE; // the type text is left out\n"
                          "        STRING NOTE;\n"
                          "    };\n"
                          "};\n"
                          "OS TestOs { RUNNINGTASK = \"running\"; SERVICETRACE = \"trace\"; };\n"
                          "TASK print { PRIORITY = \"prio[1]\"; NOTE = \"second\"; };\n"
                          "TASK blink { PRIORITY = \"prio[0]\"; NOTE = \"not ( an expression\"; };\n"
                          "TASK blink { PRIORITY = \"again\"; };\n";

// Gathers reported messages in order in warnings_. Tests that provoke several groups of messages
// clear it between them, because nothing else empties it within a test.
class OrtiTest : public testing::Test {
protected:
    void SetUp() override {
        // The callback captures this fixture, so it must not outlive it; TearDown takes it out
        // again.
        OrtiSetReporter([this](const std::string& text) { warnings_.push_back(text); });
        OrtiSetCurrentModel(nullptr);
    }
    void TearDown() override {
        OrtiSetReporter(nullptr);
        OrtiSetCurrentModel(nullptr);
    }
    // The name given here is the one the expected messages quote as the file.
    bool Parse(const std::string& text) { return OrtiParseText(text, "test.ort"); }
    std::vector<std::string> warnings_;
};

// The reporter receives messages with the prefix already in front, so expected texts need it too
// before whole strings can be compared.
std::string Warn(const std::string& text) { return kOrtiPrefix + text; }

// The duplicate "blink" at the end of kFile is dropped silently: the parse succeeds and no warning
// is reported.
TEST_F(OrtiTest, ReadsEveryKindOfDeclarationAndKeepsTheFirstOfTwoEntries) {
    ASSERT_TRUE(Parse(kFile));
    EXPECT_TRUE(warnings_.empty());
    const OrtiModel* model = OrtiCurrentModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->version.koil, "2.1");
    EXPECT_EQ(model->version.semanticsName, "ORTI");
    EXPECT_EQ(model->version.semanticsVersion, "2.1");
    EXPECT_EQ(model->implementation.name, "TestOs");

    const OrtiTypeDecl* os = model->implementation.Find("OS");
    ASSERT_NE(os, nullptr);
    // A quoted text may run over a line end, and the newline stays in it.
    EXPECT_EQ(os->description, "The operating\nsystem");
    const AttributeTypeEnum* running = os->Find("RUNNINGTASK")->AsEnum();
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running->trace);
    EXPECT_EQ(running->ctype, "unsigned char");
    EXPECT_EQ(running->description, "Running task");
    ASSERT_EQ(running->elements.size(), 3u);
    // Numbers are stored as decimal text, so 0x2 becomes "2", while a quoted value keeps its
    // expression unevaluated. Only the second element gives an alias after a colon; for the others
    // it is empty.
    const std::pair<const char*, const char*> expected[] = {
        {"NO_TASK", "1"}, {"blink", "2"}, {"print", "task_print_id"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(running->elements[i]->text, expected[i].first);
        EXPECT_EQ(running->elements[i]->value, expected[i].second);
        EXPECT_EQ(running->elements[i]->alias, i == 1 ? "TASK_BLINK" : "");
    }
    // TOTRACE before the kind sets this flag; RUNNINGTASK above, declared without it, has it
    // clear.
    EXPECT_TRUE(os->Find("SERVICETRACE")->trace);
    EXPECT_EQ(os->Find("SERVICETRACE")->AsEnum()->ctype, "");

    const OrtiTypeDecl* task = model->implementation.Find("TASK");
    ASSERT_NE(task, nullptr);
    std::vector<std::string> names;
    // Attributes come in name order, not in the order of the file, which declares PRIORITY,
    // STACKSIZE, NOTE. The column numbers passed to OrtiCollectCellProperties depend on this
    // order.
    for (const auto& [name, declaration] : task->attributes) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"NOTE", "PRIORITY", "STACKSIZE"}));
    // The As functions answer null for a declaration of another kind, so callers can use them to
    // tell the kinds apart.
    EXPECT_NE(task->Find("NOTE")->AsString(), nullptr);
    EXPECT_EQ(task->Find("NOTE")->AsCtype(), nullptr);
    EXPECT_EQ(task->Find("PRIORITY")->AsCtype()->ctype, "unsigned char");
    EXPECT_EQ(task->Find("STACKSIZE")->AsCtype()->ctype, "");
    EXPECT_EQ(task->Find("STACKSIZE")->AsEnum(), nullptr);

    // Objects of one type in name order; the second "blink" is not taken.
    EXPECT_EQ(model->objects.size(), 3u);
    EXPECT_EQ(model->CountObjects("TASK"), 2u);
    ASSERT_NE(model->NthObject("TASK", 0), nullptr);
    // The file lists print before blink, yet index 0 is blink. Its PRIORITY is "prio[0]" and not
    // "again", which shows that the first of the two entries was kept.
    EXPECT_EQ(model->NthObject("TASK", 0)->name, "blink");
    EXPECT_EQ(model->NthObject("TASK", 0)->values.at("PRIORITY"), "prio[0]");
    EXPECT_EQ(model->NthObject("TASK", 1)->name, "print");
    // An index past the last object gives null rather than failing.
    EXPECT_EQ(model->NthObject("TASK", 2), nullptr);
    EXPECT_EQ(model->NthObject("OS", 0)->values.at("SERVICETRACE"), "trace");
}

TEST_F(OrtiTest, ReadsNumbersAndCharacterConstantsAsTheCConversionsDo) {
    // A leading 0 means octal and the conversion stops at the first digit that does not fit: "09"
    // gives 0, and "0779" uses 077, which is 7 * 8 + 7 = 63. Digits after a backslash count as
    // decimal here, so '\65' is 65 and not the 53 of C source; '\x41' is 4 * 16 + 1 = 65.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},     {"123", "123"}, {"-45", "-45"},  {"0x1F", "31"},   {"-0X10", "-16"},  {"-017", "-15"},
        {"09", "0"},    {"0779", "63"}, {"'A'", "65"},   {"'\\65'", "65"}, {"'\\x41'", "65"}, {"'\\n'", "10"},
        {"'\\t'", "9"}, {"'\\b'", "8"}, {"'\\r'", "13"}, {"'''", "39"},
    };
    for (const auto& [number, text] : cases) {
        // The smallest text that parses around the number: one type, one attribute and one object,
        // since the grammar demands at least one object.
        const std::string file = std::string(kVersion) + "IMPLEMENTATION I { T { ENUM [\"e\" = " + number +
                                 "] A; }; };\nT t { A = \"x\"; };\n";
        ASSERT_TRUE(Parse(file)) << number;
        EXPECT_EQ(OrtiCurrentModel()->implementation.Find("T")->Find("A")->AsEnum()->elements.at(0)->value, text)
            << number;
    }
}

// A failed read reports the parser's message, then the row, the line up to the token being
// read and the column; it leaves no model, even where one was read before.
TEST_F(OrtiTest, SyntaxErrorsEndTheReadWithWhereItStopped) {
    struct Case {
        std::string text;
        std::string row;
    };
    // The column equals the length of the quoted line part, with the offending token included: "T
    // t (" has five characters, hence Col 5. At the end of the input the last newline has already
    // opened row 6, so text and column are empty and 0.
    const Case cases[] = {
        // The semantics are missing: the parser stops at the closing brace.
        {"VERSION {\n  KOIL = \"2.1\";\n};\n", "ORTI Plug-in. Row: 3: \"}\", Col: 1"},
        // A parenthesis occurs in no rule.
        {std::string(kVersion) + "IMPLEMENTATION I { T { CTYPE A; }; };\nT t ( A = \"x\"; };\n",
         "ORTI Plug-in. Row: 6: \"T t (\", Col: 5"},
        // Attribute names with brackets are not accepted.
        {std::string(kVersion) + "IMPLEMENTATION I { T { CTYPE A[]; }; };\n",
         "ORTI Plug-in. Row: 5: \"IMPLEMENTATION I { T { CTYPE A[\", Col: 31"},
        // The end of the input before the first object.
        {std::string(kVersion) + "IMPLEMENTATION I { T { CTYPE A; }; };\n", "ORTI Plug-in. Row: 6: \"\", Col: 0"},
    };
    for (const Case& c : cases) {
        // A valid model is read first, so that the null model below proves the failed read
        // discarded it.
        ASSERT_TRUE(Parse(kFile));
        warnings_.clear();
        EXPECT_FALSE(Parse(c.text)) << c.text;
        EXPECT_EQ(OrtiCurrentModel(), nullptr);
        EXPECT_EQ(warnings_,
                  (std::vector<std::string>{Warn("ORTI Plug-in. File: \"test.ort\", parse error."), Warn(c.row)}))
            << c.text;
    }
}

TEST_F(OrtiTest, OutsizedTextsAndMissingFilesFail) {
    // Long enough to exceed the reader's limit for one token, which has its own message in place
    // of the parse error.
    const std::string longName(100000, 'n');
    EXPECT_FALSE(
        Parse(std::string(kVersion) + "IMPLEMENTATION " + longName + " { T { CTYPE A; }; };\nT t { A = \"x\"; };\n"));
    ASSERT_FALSE(warnings_.empty());
    EXPECT_EQ(warnings_[0], Warn("ORTI Plug-in. File: \"test.ort\", token too long."));

    // An over-long name where the file could end must not pass for the end of the file.
    warnings_.clear();
    // The valid file is complete before the name begins, so a reader that took the failed token
    // for the end of input would wrongly succeed.
    EXPECT_FALSE(Parse(kFile + longName));
    EXPECT_EQ(OrtiCurrentModel(), nullptr);

    TempFolder folder;
    warnings_.clear();
    EXPECT_FALSE(OrtiParseFile(folder / "missing.ort"));
    // A folder is reported in the same words as a missing file.
    EXPECT_FALSE(OrtiParseFile(folder.Path()));
    EXPECT_EQ(warnings_,
              (std::vector<std::string>{
                  Warn("ORTI Plug-in. File: \"" + (folder / "missing.ort") + "\", can not find or open file."),
                  Warn("ORTI Plug-in. File: \"" + folder.Path() + "\", can not find or open file.")}));
    WriteFileText(folder / "os.ort", kFile);
    EXPECT_TRUE(OrtiParseFile(folder / "os.ort"));
    EXPECT_NE(OrtiCurrentModel(), nullptr);
}

// Each case edits the valid file; the first mismatch of the checks refuses it, a missing
// declaration only turns a feature off.
TEST_F(OrtiTest, TheChecksRefuseFilesOrTurnFeaturesOff) {
    // Each row replaces from by to in kFile. The field usable is the expected answer of
    // OrtiCheckModel, and the last two are the feature flags, which are expected to be set even
    // when the file is refused.
    struct Case {
        const char* from;
        const char* to;
        bool usable;
        std::string warning;  // empty: none
        bool tasks, serviceTrace;
    };
    // Renaming the declaration of RUNNINGTASK has two effects: the OS object now gives a value for
    // an undeclared attribute, which refuses the file, and task support goes off because the
    // declaration is gone. The service trace stays on, as its own declaration is untouched.
    const Case cases[] = {
        {"", "", true, "", true, true},
        {"KOIL = \"2.1\"", "KOIL = \"2.2\"", false,
         "ORTI file KOIL version \"2.2\" is not supported: expected \"2.1\".", true, true},
        {"\"ORTI\", \"2.1\"", "\"OSEK\", \"2.0\"", false,
         "ORTI file semantics \"OSEK\" is not supported: expected \"ORTI\".", true, true},
        {"\"ORTI\", \"2.1\"", "\"ORTI\", \"2.0\"", false,
         "ORTI file semantics version \"2.0\" is not supported: expected \"2.1\".", true, true},
        {"] RUNNINGTASK", "] RUNNING", false,
         "The ORTI file gives a value for the attribute RUNNINGTASK, which type OS does not declare.", false, true},
        {"TASK print {", "TASQ print {", false, "The ORTI file has an object of the undeclared type TASQ.", true, true},
    };
    for (const Case& c : cases) {
        std::string text = kFile;
        // Only the first occurrence is replaced. Should kFile change so that from no longer
        // occurs, replace throws and the test fails instead of checking an unedited file.
        if (*c.from) text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        // The edits keep the syntax valid, so the parser accepts every one and the refusal comes
        // from the checks alone.
        ASSERT_TRUE(Parse(text)) << c.to;
        warnings_.clear();
        EXPECT_EQ(OrtiCheckModel(), c.usable) << c.to;
        EXPECT_EQ(warnings_, c.warning.empty() ? std::vector<std::string>() : std::vector<std::string>{Warn(c.warning)})
            << c.to;
        if (c.usable || !c.warning.empty()) {
            EXPECT_EQ(OrtiCurrentModel()->taskSupport, c.tasks) << c.to;
            EXPECT_EQ(OrtiCurrentModel()->serviceTraceSupport, c.serviceTrace) << c.to;
        }
    }

    // A running task that is C-typed: accepted, without tasks; no OS at all: neither feature.
    std::string ctype = kFile;
    const size_t from = ctype.find("ENUM \"unsigned char\" [");
    // One past the bracket, so the whole enumeration is cut out and the attribute's name and
    // description remain behind the new CTYPE.
    const size_t to = ctype.find("] RUNNINGTASK") + 1;
    ctype.replace(from, to - from, "CTYPE \"int\"");
    ASSERT_TRUE(Parse(ctype));
    EXPECT_TRUE(OrtiCheckModel());
    EXPECT_FALSE(OrtiCurrentModel()->taskSupport);
    EXPECT_TRUE(OrtiCurrentModel()->serviceTraceSupport);
    warnings_.clear();
    // These queries answer the flag and warn when the feature is off. Only the tasks are off here,
    // so exactly one warning follows.
    EXPECT_FALSE(OrtiTaskSupportReported());
    EXPECT_TRUE(OrtiServiceTraceSupportReported());
    EXPECT_EQ(warnings_, (std::vector<std::string>{Warn(kOrtiNoTasks)}));

    ASSERT_TRUE(Parse(std::string(kVersion) + "IMPLEMENTATION I { TASK { CTYPE A; }; };\nTASK t { A = \"x\"; };\n"));
    EXPECT_TRUE(OrtiCheckModel());
    EXPECT_FALSE(OrtiCurrentModel()->taskSupport);
    EXPECT_FALSE(OrtiCurrentModel()->serviceTraceSupport);

    // Without a model, or without objects.
    OrtiSetCurrentModel(nullptr);
    warnings_.clear();
    EXPECT_FALSE(OrtiCheckModel());
    ASSERT_TRUE(Parse(kFile));
    // Emptied by hand, because a text without objects already fails in the parser and would never
    // reach this check.
    OrtiCurrentModel()->objects.clear();
    EXPECT_FALSE(OrtiCheckModel());
    EXPECT_EQ(warnings_, (std::vector<std::string>{Warn(kOrtiNoModel), Warn(kOrtiNoObjects)}));
}

TEST_F(OrtiTest, SettingsReadAndWriteTheirSection) {
    TempFolder folder;
    const std::string path = folder / "project.dni";
    // The key stands in another section, so it must not be picked up and the defaults remain.
    WriteFileText(path, "[Other]\nORTIAskFile=1\n");
    OrtiSettings settings;
    OrtiReadSettings(path, settings);
    EXPECT_EQ(settings.fileName, "");
    EXPECT_FALSE(settings.askFile);
    EXPECT_TRUE(settings.logWarning);

    // "yes" does not switch the flag on; the 1 further down does.
    WriteFileText(path, "[ORTI-PLUGIN]\nORTIFileName=/os/app.ort\nORTIAskFile=yes\nORTILogWarning=0\n");
    OrtiReadSettings(path, settings);
    EXPECT_EQ(settings.fileName, "/os/app.ort");
    EXPECT_FALSE(settings.askFile);
    EXPECT_FALSE(settings.logWarning);
    // An empty file name does not overwrite the one read before: the settings keep /os/app.ort.
    WriteFileText(path, "[ORTI-PLUGIN]\nORTIFileName=\nORTIAskFile=1\n");
    OrtiReadSettings(path, settings);
    EXPECT_EQ(settings.fileName, "/os/app.ort");
    EXPECT_TRUE(settings.askFile);

    settings.fileName = "/other.ort";
    settings.logWarning = true;
    ASSERT_TRUE(OrtiWriteSettings(path, settings));
    OrtiSettings back;
    // Both flags start opposite to the saved values, so finding them true afterwards shows they
    // came from the file.
    back.askFile = false;
    back.logWarning = false;
    OrtiReadSettings(path, back);
    EXPECT_EQ(back.fileName, "/other.ort");
    EXPECT_TRUE(back.askFile);
    EXPECT_TRUE(back.logWarning);
}

// What the properties dialog shows without evaluating anything: a string attribute's text,
// and the unknown text wherever the model knows nothing.
TEST_F(OrtiTest, CellPropertiesOfStringAttributesAndUnknownCells) {
    ASSERT_TRUE(Parse(kFile));
    // Attribute columns count from 1 in name order: NOTE is 1, PRIORITY 2 and STACKSIZE 3. The row
    // is the object's index in name order, so 0 is blink.
    OrtiCellProperties note = OrtiCollectCellProperties("TASK", 0, 1);
    EXPECT_EQ(note.typeName, "TASK");
    EXPECT_EQ(note.typeDescription, kOrtiUnknown);
    EXPECT_EQ(note.objectName, "blink");
    EXPECT_EQ(note.attributeName, "NOTE");
    EXPECT_EQ(note.kind, "STRING");
    EXPECT_EQ(note.ctype, kOrtiUnknown);
    // A string attribute has no expression to show; its text appears as the value, even where it
    // would not compile.
    EXPECT_EQ(note.expression, kOrtiUnknown);
    EXPECT_EQ(note.value, "not ( an expression");

    // The second task gives no stack size: expression and value stay unknown.
    OrtiCellProperties stack = OrtiCollectCellProperties("TASK", 1, 3);
    EXPECT_EQ(stack.objectName, "print");
    EXPECT_EQ(stack.attributeName, "STACKSIZE");
    EXPECT_EQ(stack.kind, "CTYPE");
    EXPECT_EQ(stack.expression, kOrtiUnknown);
    EXPECT_EQ(stack.value, kOrtiUnknown);

    // OS has two attributes, so column 9 lies past them: the type is still described and only the
    // attribute is unknown.
    OrtiCellProperties os = OrtiCollectCellProperties("OS", 0, 9);
    EXPECT_EQ(os.typeDescription, "The operating\nsystem");
    EXPECT_EQ(os.attributeName, kOrtiUnknown);
    // With two tasks, row 2 names no object, and then even the type name is unknown.
    EXPECT_EQ(OrtiCollectCellProperties("TASK", 2, 1).typeName, kOrtiUnknown);
}

}  // namespace
