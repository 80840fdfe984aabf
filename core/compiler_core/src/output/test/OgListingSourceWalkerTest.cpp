#include <gtest/gtest.h>

#include <sstream>

#include "core/compiler_core/src/output/OgListingSourceWalker.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"

namespace {

// Six entries: lines 1 and 2 of the source, lines 1 and 2 of an included file, lines 3 and 4
// of the source.
class WithInclude final : public OneFileSequence {
public:
    std::uint32_t Line(std::uint32_t entry) const override { return entry <= 2 ? entry : entry <= 4 ? entry - 2 : entry - 2; }
    std::uint32_t Depth(std::uint32_t entry) const override { return entry == 3 || entry == 4 ? 2 : 1; }
    bool HasNoSource(std::uint32_t entry) const override { return entry > 6; }
};

class Writer final : public OgListingFilter {
public:
    void WriteSourceLine(std::ostream& stream, const std::string& text, const DiFile*, std::uint32_t line) override {
        stream << line << ':' << text << '\n';
    }
};

TEST(OgListingSourceWalker, ListsForwardUpToAndIncludingTheLineOfEachPosition) {
    WithInclude lines;
    const auto at = [&](std::uint32_t entry) { return DiSourcePosition(entry, 0, &lines); };
    const auto text = [](const DiSourcePosition& p) { return "e" + std::to_string(p.Entry()); };
    struct Case {
        bool included;
        std::vector<std::uint32_t> targets;
        const char* listed;
    };
    const Case cases[] = {
        {false, {1}, "1:e1\n"},
        {false, {2, 1, 5}, "1:e1\n2:e2\n3:e5\n"},  // a target behind lists nothing; the include is passed over
        {true, {4}, "1:e1\n2:e2\n1:e3\n2:e4\n"},
        {false, {0}, ""},                          // no position
        {true, {5, 100}, "1:e1\n2:e2\n1:e3\n2:e4\n3:e5\n4:e6\n"},  // past the end: stops there
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Writer writer;
        OgListingSourceWalker walker(out, writer, c.included, at(1), text);
        for (std::uint32_t target : c.targets) walker.ListTo(target == 0 ? DiSourcePosition() : at(target));
        EXPECT_EQ(out.str(), c.listed);
    }
    std::ostringstream out;
    Writer writer;
    OgListingSourceWalker walker(out, writer, false, at(1), text);
    walker.ListTo(at(2));
    walker.ListAll();
    EXPECT_EQ(out.str(), "1:e1\n2:e2\n3:e5\n4:e6\n");
}

}  // namespace
