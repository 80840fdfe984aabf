/*
 * Checks the code template parser, the expansion of a template into lines with a caret position,
 * and the small text helpers behind the clipboard and indentation dialogs. Parsing takes the lines
 * of a template file and yields templates or one error with its place; expansion then fills the
 * field values into a template's body. Error lines and columns count from 1, while the caret that
 * expansion reports counts from 0.
 */
#include <gtest/gtest.h>

#include "ide/editor/core/EdTemplateDb.h"

namespace {

TEST(EdTemplateDb, HeadersAndTheirErrors)
{
    EdTemplateDb db;
    EdTemplateFileException error;
    // The name keeps its & as stored and loses it only in DisplayName. A field without "=" has an
    // empty default.
    ASSERT_TRUE(db.Parse("t.txt", {"## comment", "#TEMPLATE \"&For loop\", var = i, limit", "for (%1 = 0; %1 < %2; %1++)", "{%c}"}, error));
    ASSERT_EQ(db.Templates().size(), 1u);
    const EdTemplate& t = db.Templates()[0];
    EXPECT_EQ(t.name, "&For loop");
    EXPECT_EQ(EdTemplateDb::DisplayName(t.name), "For loop");
    ASSERT_EQ(t.fields.size(), 2u);
    EXPECT_EQ(t.fields[0].name, "var");
    EXPECT_EQ(t.fields[0].defaultValue, "i");
    EXPECT_EQ(t.fields[1].name, "limit");
    EXPECT_EQ(t.fields[1].defaultValue, "");

    struct Case {
        const char* header;
        unsigned id;
        int column;
    };
    // A column points at the character that broke the rule, or just past the end when something is
    // lacking: "#TEMPLATE " fills columns 1 to 10, so the second word of the first case starts at
    // 15 and the unclosed quote is reported at 16. -1 means no column applies.
    const Case cases[] = {
        {"#TEMPLATE For loop", kEdTplExpectedSeparator, 15},
        {"#TEMPLATE name=x", kEdTplMarkerForName, -1},
        {"#TEMPLATE a,b=", kEdTplMarkerAtEnd, -1},
        {"#TEMPLATE \"open", kEdTplUnclosedQuote, 16},
        {"#TEMPLATE ab\\", kEdTplTrailingBackslash, 14},
        {"#TEMPLATE", kEdTplNoHeader, -1},
        {"#TEMPLATE a\"b", kEdTplQuoteInWord, 12},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(db.Parse("t.txt", {"#TEMPLATE first", "body", c.header}, error)) << c.header;
        EXPECT_EQ(error.textId, c.id) << c.header;
        EXPECT_EQ(error.line, 3) << c.header;
        EXPECT_EQ(error.column, c.column) << c.header;
        // The count stays 1 over all the cases, so a parse starts from an empty list instead of
        // adding to the previous one.
        EXPECT_EQ(db.Templates().size(), 1u);  // the template before the error stays
    }
    EXPECT_FALSE(db.Parse("t.txt", {"text", "#TEMPLATE x"}, error));
    EXPECT_EQ(error.textId, kEdTplTextBeforeTemplate);
    EXPECT_EQ(error.line, 1);
    EXPECT_TRUE(db.Templates().empty());
}

TEST(EdTemplateDb, Expansion)
{
    // Placeholders count the fields from 1, so %1 is fields[0]. The %c leaves no text behind and
    // sets the caret, here between the braces at column 1.
    EdTemplate t{"x", {{"a", "", "i"}, {"b", "", "10"}}, {"for (%1 = 0; %1 < %2; %1++)", "{%c}"}};
    int line = 0, column = 0;
    EXPECT_EQ(EdTemplateDb::Expand(t, line, column), (std::vector<std::string>{"for (i = 0; i < 10; i++)", "{}"}));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 1);
    t.body = {"100%% done", "%%1", "%%c"};
    EXPECT_EQ(EdTemplateDb::Expand(t, line, column), (std::vector<std::string>{"100% done", "%1", "%c"}));
    EXPECT_EQ(line, 2);  // no caret: the end of the last line
    EXPECT_EQ(column, 2);
    // Values take part in the later steps of the line: %1 and %c in them work, %% stays.
    t.fields[1].value = "%1+%c%%";
    // The value of %2 turns the line into <%1+%c%%>, then %1 becomes i and %c is taken out after
    // "<i+", which is column 3.
    t.body = {"<%2>"};
    EXPECT_EQ(EdTemplateDb::Expand(t, line, column), std::vector<std::string>{"<i+%%>"});
    EXPECT_EQ(column, 3);
}

TEST(EdDialogTexts, ClipboardEntriesAndIndentSamples)
{
    // A text is cut at its first line end and shortened to 250 characters at the most, the three
    // dots included: 247 + 3.
    EXPECT_EQ(EdClipboardHistoryEntryText("abc\r\ndef"), "abc...");
    EXPECT_EQ(EdClipboardHistoryEntryText("a\tb"), "a b");
    EXPECT_EQ(EdClipboardHistoryEntryText(std::string(300, 'x')), std::string(247, 'x') + "...");
    EXPECT_EQ(EdIndentSample(0, 2, 0).substr(0, 31), "int f(int x)\r\n{\r\n  switch (x)\r\n");
    // The second argument is the value kept when the text is no usable amount: 16 is too large and
    // -1 negative, so both give 4. An empty text counts as 0, and reading stops at the first
    // character that is not a digit.
    EXPECT_EQ(EdIndentAmount("16", 4), 4);
    EXPECT_EQ(EdIndentAmount("", 4), 0);
    EXPECT_EQ(EdIndentAmount("3x", 4), 3);
    EXPECT_EQ(EdIndentAmount("-1", 4), 4);
}

}  // namespace
