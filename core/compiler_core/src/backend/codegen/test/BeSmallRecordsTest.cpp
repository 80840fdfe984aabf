/*
 * Checks the small record types of code generation one by one: a list of assembler texts, a
 * listing printer that indents continuation lines, a list of value pairs, and plain records that
 * set their own words. The tests share no state.
 */
#include <gtest/gtest.h>

#include "core/compiler_core/src/backend/codegen/BeSmallRecords.h"

namespace {

TEST(AsmTextList, EmptyEntriesAndPrefixes) {
    AsmTextList list;
    const char* empty = "";
    // With value 0, no datum and an empty or null text nothing is stored, and the text pointer
    // itself comes back as an integer, not an entry's position.
    EXPECT_EQ(list.Append(0, nullptr, empty), reinterpret_cast<std::intptr_t>(empty));
    EXPECT_EQ(list.Append(0, nullptr, nullptr), 0);
    EXPECT_EQ(list.Count(), 0u);
    // A nonzero value is enough to store an empty text; the answer is then the entry's position
    // counted from 1.
    EXPECT_EQ(list.Append(1, nullptr, empty), 1);
    const char withNul[] = {2, 0, 'a', 'b', 0};
    const char withLetter[] = {2, 'x', 'c', 'd', 0};
    int datum = 0;
    EXPECT_EQ(list.Append(0, &datum, withNul), 2);
    EXPECT_EQ(list.Append(7, nullptr, withLetter), 3);
    auto it = list.Entries().begin();
    ++it;
    EXPECT_EQ(it->text, withNul + 1);  // one byte off: the second byte is 0
    EXPECT_EQ(it->data, &datum);
    ++it;
    EXPECT_STREQ(it->text, "cd");
    EXPECT_EQ(it->value, 7);
}

TEST(ListingText, LaterLinesHangUnderTheFirstWordAfterABlank) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // Later lines are indented to just after the first blank: it stands at index 13 in the first
    // case, giving 14 spaces. A first line without a blank gives its length plus 4, so 7 + 4 = 11
    // for "noblank". A newline at the end still yields a last line of spaces alone.
    const Case cases[] = {
        {"thirteenchars more words\nsecond", {"thirteenchars more words", std::string(14, ' ') + "second"}},
        {"noblank\nnext\nlast", {"noblank", std::string(11, ' ') + "next", std::string(11, ' ') + "last"}},
        {"one line only", {"one line only"}},
        {"ends blank \nx", {"ends blank ", std::string(5, ' ') + "x"}},
        {"trailing \n", {"trailing ", std::string(9, ' ')}},
    };
    for (const Case& c : cases) {
        ListingText listing;
        listing.Add(c.text);
        std::vector<std::string> got;
        int context = 0;
        listing.PrintIndented([&](const std::string& line, void* ctx) {
            EXPECT_EQ(ctx, &context);
            got.push_back(line);
        }, &context);
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST(WriterEntryList, WritesEveryEntrySignExtended) {
    WriterEntryList list(42);
    EXPECT_EQ(list.Allocator(), 42);
    EXPECT_EQ(list.Count(), 0u);
    list.Add(5, -1);
    list.Add(6, 0x7FFFFFFF);
    std::vector<std::pair<std::intptr_t, std::int64_t>> written;
    list.WriteAll([&](std::intptr_t v, std::int64_t n) { written.emplace_back(v, n); });
    EXPECT_EQ(written, (std::vector<std::pair<std::intptr_t, std::int64_t>>{{5, -1}, {6, 0x7FFFFFFF}}));
}

TEST(GraphRecords, InitAndClearSetTheirWords) {
    EbkMatchRecord match;
    // Filled with 9 first, so that the zeros checked below must come from Init.
    for (auto& w : match.words) w = 9;
    int target = 0;
    match.Init(&target, 77);
    EXPECT_EQ(match.words[1], reinterpret_cast<std::intptr_t>(&target));
    EXPECT_EQ(match.words[3], 77);
    for (int i : {0, 2, 4, 5}) EXPECT_EQ(match.words[i], 0) << i;
    CrossJumpRecord cross;
    for (auto& w : cross.words) w = 3;
    cross.Clear();
    for (auto w : cross.words) EXPECT_EQ(w, 0);
    Il2cvmRecord record;
    EXPECT_EQ(&record.Init(&target, &match, 1, 2), &record);
    EXPECT_EQ(record.data, &match);
    EXPECT_EQ(record.second, 2);
}

}  // namespace
