#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assembler/AsmNameIndex.h"
#include "assembler/AsmTypes.h"

// The name index: every spelling finds its own record across the table's growth, and spellings
// that share a prefix, differ only in case or length, or were never added find nothing.

namespace quilla {
namespace {

TEST(AsmNameIndex, FindsEverySpellingAcrossGrowth) {
    AsmNameIndex index;
    EXPECT_EQ(index.Find("R0"), nullptr);  // empty table
    std::vector<std::unique_ptr<Name>> names;
    // Enough names to grow the table several times.
    for (int i = 0; i < 5000; ++i) {
        auto n = std::make_unique<Name>();
        n->text = "L" + std::to_string(i);
        index.Insert(n.get());
        names.push_back(std::move(n));
    }
    for (const auto& n : names) EXPECT_EQ(index.Find(n->text), n.get()) << n->text;
    const char* missing[] = {"", "L", "l0", "L5000", "L00", "L12345", "L1 "};
    for (const char* m : missing) EXPECT_EQ(index.Find(m), nullptr) << '"' << m << '"';
}

TEST(AsmNameIndex, ComparesWholeSpellings) {
    AsmNameIndex index;
    Name ab, abc, empty;
    ab.text = "AB";
    abc.text = "ABC";
    index.Insert(&ab);
    index.Insert(&abc);
    index.Insert(&empty);
    EXPECT_EQ(index.Find("AB"), &ab);
    EXPECT_EQ(index.Find(std::string("ABCD").substr(0, 3)), &abc);
    EXPECT_EQ(index.Find(""), &empty);
    EXPECT_EQ(index.Find("A"), nullptr);
    EXPECT_EQ(index.Find("ab"), nullptr);
}

}  // namespace
}  // namespace quilla
