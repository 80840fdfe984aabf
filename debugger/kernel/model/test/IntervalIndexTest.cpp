#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "debugger/kernel/model/DuIntervalIndex.h"
#include "debugger/kernel/model/DuReader.h"

namespace {

// The index against the plain definition: the items whose ranges contain a point, ordered by
// range end (ranges of equal end in order of their start, then of their adding).
TEST(DuIntervalIndex, AgreesWithTheDefinitionOnRandomRanges) {
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        struct Range {
            unsigned start, end;
            int item;
        };
        std::vector<Range> ranges;
        DuIntervalIndex<int, unsigned, std::less<unsigned>> index;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int item = 0; item < count; ++item) {
            const unsigned start = random() % 40;
            const unsigned end = start + random() % 12;  // empty ranges included
            ranges.push_back({start, end, item});
            index.Add(start, end, item);
        }
        index.Finish();
        std::vector<Range> byStart = ranges;
        std::stable_sort(byStart.begin(), byStart.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
        for (unsigned point = 0; point < 55; ++point) {
            std::vector<Range> covering;
            for (const Range& range : byStart)
                if (range.start <= point && point < range.end) covering.push_back(range);
            std::stable_sort(covering.begin(), covering.end(), [](const Range& a, const Range& b) { return a.end < b.end; });
            std::vector<int> expected;
            for (const Range& range : covering) expected.push_back(range.item);
            const std::vector<int>* found = index.At(point);
            const std::vector<int> actual = found ? *found : std::vector<int>();
            ASSERT_EQ(actual, expected) << "round " << round << " point " << point;
        }
    }
}

// Whatever bytes follow a record tag, skipping it either succeeds or refuses the file: it never
// reads beyond the input or runs on without input.
TEST(DuReader, SkippingArbitraryBytesEndsOrRefuses) {
    std::mt19937 random(99);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 48, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        std::istringstream file(bytes);
        DuReader reader("fuzz.out", file);
        const auto tag = static_cast<std::uint8_t>(random());
        try {
            reader.SkipRecord(round % 2 == 0, tag);
        } catch (const DuReader::TavroError& error) {
            EXPECT_TRUE(error.Code() == 2 || error.Code() == 6) << error.Code();
        }
    }
}

}  // namespace
