/*
 * Checks how a namespace record prints and how records are ordered in a set. Records point to
 * their enclosing record inside the same std::set, which works because insertion never moves
 * existing elements.
 */
#include "debugger/kernel/typemodel/DwarfNamespace.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

std::string Text(const DwarfNamespace* space) {
    std::ostringstream out;
    // The bar also marks where the name ends, which makes the trailing "::" of an unnamed
    // namespace visible.
    out << space << '|';  // insertions chain
    return out.str();
}

TEST(DwarfNamespace, PrintsTheQualifiedName) {
    std::set<DwarfNamespace> spaces;
    const DwarfNamespace* a = &*spaces.insert({"A", nullptr}).first;
    const DwarfNamespace* b = &*spaces.insert({"B", a}).first;
    const DwarfNamespace* c = &*spaces.insert({"C", b}).first;
    const DwarfNamespace* unnamed = &*spaces.insert({"", a}).first;
    EXPECT_EQ(Text(a), "A|");
    EXPECT_EQ(Text(c), "A::B::C|");
    EXPECT_EQ(Text(unnamed), "A::|");
}

TEST(DwarfNamespace, OneRecordPerQualifiedName) {
    std::set<DwarfNamespace> spaces;
    const DwarfNamespace* a = &*spaces.insert({"A", nullptr}).first;
    const DwarfNamespace* x = &*spaces.insert({"X", nullptr}).first;
    const DwarfNamespace* ab = &*spaces.insert({"B", a}).first;
    const DwarfNamespace* xb = &*spaces.insert({"B", x}).first;
    EXPECT_NE(ab, xb);                                   // B in A and B in X differ
    EXPECT_EQ(&*spaces.insert({"B", a}).first, ab);      // the same qualified name again
    const DwarfNamespace* b = &*spaces.insert({"B", nullptr}).first;
    EXPECT_NE(b, ab);
    // B stands alone and A::B has one enclosing name, so B sorts first although the last names are
    // equal.
    EXPECT_TRUE(*b < *ab);   // the shorter chain first
    EXPECT_TRUE(*ab < *xb);  // decided by the enclosing names
    EXPECT_FALSE(*ab < *ab);
    // A, X, A::B, X::B and B remain; the repeated A::B added nothing.
    EXPECT_EQ(spaces.size(), 5u);
}

}  // namespace
