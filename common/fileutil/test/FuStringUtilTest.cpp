/*
 * Checks splitting, joining, counting, replacing, trimming, case folding and command-line quoting,
 * mostly through tables of input and expected result. The streamed text after a check names the
 * table row that failed. The last test also sends arguments through quoting and splitting
 * together, so the two functions have to agree on their escapes.
 */
#include "common/fileutil/FuStringUtil.h"

#include <gtest/gtest.h>

namespace {

using List = std::vector<std::string>;

TEST(FuStringUtil, SplitsAtTheFirstAndTheLastSeparator) {
    struct Case {
        bool last;
        std::string text, head, tail;
        bool found;
    };
    // `last` picks the function and with it the separator: the backslash for the last split, the
    // comma for the first.
    const Case cases[] = {
        {false, "a,b,c", "a", "b,c", true}, {false, "abc", "abc", "", false},
        {false, "abc,", "abc", "", true},   {true, "C:\\a\\b.c", "C:\\a", "b.c", true},
        {true, "\\x", "", "x", true},       {true, "abc", "", "abc", false},
        {true, "ab\\", "ab", "", true},
    };
    for (const Case& c : cases) {
        // The old contents show that both outputs are overwritten even when a piece is empty.
        std::string head = "old", tail = "old";
        const bool found =
            c.last ? FuSplitLast(c.text, c.last ? "\\" : ",", &head, &tail) : FuSplitFirst(c.text, ",", &head, &tail);
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(head, c.head) << c.text;
        EXPECT_EQ(tail, c.tail) << c.text;
    }
    std::wstring head, tail;
    EXPECT_TRUE(FuSplitLastW(L"a/b", L"/", &head, &tail));
    EXPECT_EQ(tail, L"b");
}

TEST(FuStringUtil, TokenizesAndJoins) {
    List list{"old"};
    // The answer counts the whole list: one old entry and three pieces, the middle one empty.
    EXPECT_EQ(FuTokenize("a,,b", ",", list), 4);
    EXPECT_EQ(list, (List{"old", "a", "", "b"}));
    List trailing;
    EXPECT_EQ(FuTokenize("a,", ",", trailing), 2);
    EXPECT_EQ(trailing, (List{"a", ""}));
    List none;
    EXPECT_EQ(FuTokenize("", ",", none), 0);

    const List abc{"a", "b", "c"};
    std::string text = ">";
    FuJoin(abc, ",;", text, 0, -1);
    EXPECT_EQ(text, ">a,b;c");
    text.clear();
    // Of the 5 entries asked for, 2 are left from index 1; the separators begin again with the
    // first.
    FuJoin(abc, ",;", text, 1, 5);
    EXPECT_EQ(text, "b,c");
    text.clear();
    FuJoin(abc, "", text, 0, 2);
    EXPECT_EQ(text, "ab");
    FuJoin(abc, ",", text, 3, 1);
    EXPECT_EQ(text, "ab") << "nothing past the end";
}

TEST(FuStringUtil, CountsReplacesCollapsesAndTrims) {
    EXPECT_EQ(FuCountChars("/a/b/", "/", true), 3);
    // The slashes at positions 0 and 4 are edges, which leaves the one at 2.
    EXPECT_EQ(FuCountChars("/a/b/", "/", false), 1);
    EXPECT_EQ(FuCountChars("", "/", true), 0);
    EXPECT_EQ(FuCountCharsW(L"x.y.z", L".", false), 2);

    std::string text = "aaaa";
    // After the first replacement the text is aaa and the search goes on at 1, where another aa
    // stands.
    EXPECT_EQ(FuReplaceAll("aa", "a", text), 2);
    EXPECT_EQ(text, "aa");
    text = "aa";
    EXPECT_EQ(FuReplaceAll("a", "aa", text), 2);
    EXPECT_EQ(text, "aaaa") << "replacements are never searched again";
    EXPECT_EQ(FuReplaceAll("", "x", text), 0);
    std::wstring wide = L"a-b-c";
    EXPECT_EQ(FuReplaceAllW(L"-", L"+", wide), 2);
    EXPECT_EQ(wide, L"a+b+c");

    text = "a////b";
    EXPECT_EQ(FuCollapseDoubled("/", text), 3);
    EXPECT_EQ(text, "a/b");

    struct Trim {
        std::string in, out;
        int result;
    };
    // Blanks alone answer 1, as if leading, and not 3.
    for (const Trim& t : {Trim{" \tx ", "x", 3}, Trim{"  x", "x", 1}, Trim{"x\t", "x", 2}, Trim{"x", "x", 0},
                          Trim{" \t ", "", 1}, Trim{"", "", 0}}) {
        std::string s = t.in;
        EXPECT_EQ(FuTrimBlanks(s), t.result) << '[' << t.in << ']';
        EXPECT_EQ(s, t.out);
    }
    std::wstring w = L" y ";
    EXPECT_EQ(FuTrimBlanksW(w), 3);
    EXPECT_EQ(w, L"y");
}

TEST(FuStringUtil, ChangesCaseAndComparesWithoutIt) {
    EXPECT_EQ(FuToUpper("aB1"), "AB1");
    EXPECT_EQ(FuToLower("aB1"), "ab1");
    EXPECT_EQ(FuToUpperW(L"aB"), L"AB");
    EXPECT_EQ(FuCompareNoCase("Main.C", "main.c"), 0);
    // By plain codes B (66) would come before a (97), so this holds only with the case folded.
    EXPECT_LT(FuCompareNoCase("a", "B"), 0);
    EXPECT_GT(FuCompareNoCaseW(L"b", L"A"), 0);
}

TEST(FuStringUtil, QuotesAndSplitsCommandLines) {
    EXPECT_EQ(FuQuoteArgument("abc"), "abc");
    EXPECT_EQ(FuQuoteArgument("\"a b\""), "\"a b\"");
    EXPECT_EQ(FuQuoteArgument(""), "");
    EXPECT_EQ(FuQuoteArgument("C:\\My dir\\"), "\"C:\\My dir\\\\\"");
    EXPECT_EQ(FuQuoteArgument("say \"hi\""), "\"say \\\"hi\\\"\"");

    struct Case {
        std::string line;
        List arguments;
    };
    // Quotes inside an argument stay, as in x"y z", a tab does not separate, and an open quote
    // runs to the end of the line.
    const Case cases[] = {
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"x\"y z\"", {"x\"y z\""}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"\"C:\\dir\\\\\"", {"C:\\dir\\"}},
        {"\"a\\b\"", {"a\\b"}},
        {"  ", {}},
        {"\"\"", {""}},
        {"\"open", {"open"}},
        {"a\tb", {"a\tb"}},
        {"\"x\\", {"x\\"}},
        {"\"C:\\dir\"\\rest", {"C:\\dir\\rest"}},
    };
    for (const Case& c : cases) {
        // A new list for each case, as the splitter appends and answers the full size.
        List list;
        EXPECT_EQ(FuSplitCommandLine(c.line, list), static_cast<int>(c.arguments.size())) << c.line;
        EXPECT_EQ(list, c.arguments) << c.line;
    }
    // An argument quoted for the command line comes back as it was.
    for (const std::string& argument : {"C:\\My dir\\", "plain", "a b", "say \"hi\" now"}) {
        List list;
        FuSplitCommandLine("prog " + FuQuoteArgument(argument), list);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[1], argument);
    }
}

}  // namespace
