/*
 * Builds the rule tables of both editions from compact lists of advisory rules and chapter sizes,
 * and derives rule numbers and check-list items from them. Each table is made once, on first use,
 * and MisraRules hands out spans over it. A rule is identified throughout by its position in the
 * table, so the order of the entries must match the order of the marks in a rule list. MisraItems
 * joins number and category into the label of each item.
 */
#include "ide/projectmanager/engine/options/COHMisraRules.h"

#include <algorithm>
#include <array>

namespace {

constexpr size_t k1998Rules = 127;
constexpr size_t k2004Rules = 141;
// The text ids of the two editions adjoin: 21584 plus 127 rules is 21711, the first id of the
// second table.
constexpr uint32_t k1998FirstText = 21584;
constexpr uint32_t k2004FirstText = 21711;

constexpr int k1998Advisory[] = {2,  3,  4,  10, 13, 15, 18, 22, 23, 27, 28, 36, 40, 41, 44, 47, 48,
                                 49, 51, 55, 60, 63, 66, 67, 81, 82, 85, 86, 92, 93, 97, 101, 102};
// The sizes must add up to k2004Rules, 141. A larger sum would make Make2004 write past its array,
// a smaller one would leave zeroed entries at the end.
constexpr int k2004ChapterSizes[] = {5, 4, 6, 2, 7, 5, 1, 12, 3, 6, 5, 13, 7, 10, 5, 10, 6, 4, 17, 12, 1};
struct RuleName {
    int chapter;
    int rule;
};
constexpr RuleName k2004Advisory[] = {{1, 5},   {2, 4},   {3, 1},   {3, 3},   {5, 5},   {5, 6},   {5, 7},
                                      {6, 3},   {11, 3},  {11, 4},  {12, 1},  {12, 6},  {12, 11}, {12, 13},
                                      {13, 2},  {16, 7},  {17, 5},  {19, 1},  {19, 2},  {19, 7},  {19, 13}};

std::array<COHMisraRule, k1998Rules> Make1998()
{
    std::array<COHMisraRule, k1998Rules> rules{};
    for (size_t i = 0; i < k1998Rules; ++i) {
        const int number = int(i) + 1;
        const bool advisory = std::find(std::begin(k1998Advisory), std::end(k1998Advisory), number) != std::end(k1998Advisory);
        rules[i] = {advisory ? 0u : 1u, k1998FirstText + uint32_t(i), 1};
    }
    return rules;
}

std::array<COHMisraRule, k2004Rules> Make2004()
{
    std::array<COHMisraRule, k2004Rules> rules{};
    size_t i = 0;
    // The position i runs on across chapters while rule restarts at 1. Chapter 1 fills positions 0
    // to 4, so rule 2.1 lands at position 5 with text id 21716.
    for (int chapter = 1; chapter <= int(std::size(k2004ChapterSizes)); ++chapter) {
        for (int rule = 1; rule <= k2004ChapterSizes[chapter - 1]; ++rule, ++i) {
            const bool advisory = std::any_of(std::begin(k2004Advisory), std::end(k2004Advisory),
                                              [&](RuleName name) { return name.chapter == chapter && name.rule == rule; });
            rules[i] = {advisory ? 0u : 1u, k2004FirstText + uint32_t(i), uint32_t(chapter)};
        }
    }
    return rules;
}

const std::array<COHMisraRule, k1998Rules>& Rules1998()
{
    // A function-local static is built on the first call, so declarators constructed during static
    // initialisation in another source file already find a complete table. It also keeps the spans
    // from MisraRules valid after the call.
    static const std::array<COHMisraRule, k1998Rules> rules = Make1998();
    return rules;
}

const std::array<COHMisraRule, k2004Rules>& Rules2004()
{
    static const std::array<COHMisraRule, k2004Rules> rules = Make2004();
    return rules;
}

}  // namespace

std::span<const COHMisraRule> MisraRules(int edition)
{
    if (edition == 1)
        return Rules1998();
    if (edition == 2)
        return Rules2004();
    return {};
}

int MisraRuleInChapter(int edition, size_t index)
{
    std::span<const COHMisraRule> rules = MisraRules(edition);
    if (edition == 1)
        return int(index) + 1;
    int number = 1;
    // Counts back to the start of the chapter. Chapters 1 to 11 hold 56 rules, so for position 61
    // the loop takes five steps back to 56 and gives 6, the rule 12.6. The index must lie within
    // the table, as it is not checked.
    for (size_t i = index; i > 0 && rules[i - 1].chapter == rules[index].chapter; --i)
        ++number;
    return number;
}

std::string MisraRuleNumber(int edition, size_t index)
{
    if (edition == 1)
        return std::to_string(index + 1);
    return std::to_string(MisraRules(edition)[index].chapter) + "." + std::to_string(MisraRuleInChapter(edition, index));
}

std::vector<COHCheckListItem> MisraItems(int edition)
{
    std::vector<COHCheckListItem> items;
    std::span<const COHMisraRule> rules = MisraRules(edition);
    for (size_t i = 0; i < rules.size(); ++i) {
        const uint8_t category = uint8_t(rules[i].category);
        const std::string label =
            "Rule " + MisraRuleNumber(edition, i) + (category ? " (required)" : " (advisory)");
        // The category is passed twice, as the release and the debug default, so required rules
        // start checked in both. The switches stay empty because the arguments are written from
        // the marks as a whole.
        items.push_back({label, 0, COHSwitch(), COHSwitch(), category, category, -1, COHItemAvailability(0)});
    }
    return items;
}
