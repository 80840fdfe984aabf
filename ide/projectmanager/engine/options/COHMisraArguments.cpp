// The compiler's and the linker's arguments of a MISRA C rule selection.
#include "ide/projectmanager/engine/options/COHMisraOptions.h"

namespace misra {

namespace {

// A read-only view that pairs an edition's rule table with the check marks, both indexed by the
// rule's position from 0. It keeps a reference to the marks, so the vector must outlive it.
class Selection {
public:
    Selection(int edition, const std::vector<uint8_t>& checked) : edition_(edition), rules_(MisraRules(edition)), checked_(checked) {}

    size_t Size() const { return rules_.size(); }
    // A mark vector shorter than the table is allowed: the rules beyond its end count as
    // unchecked.
    bool On(size_t i) const { return i < checked_.size() && checked_[i] != 0; }
    bool Required(size_t i) const { return rules_[i].category != 0; }
    uint32_t Chapter(size_t i) const { return rules_[i].chapter; }
    std::string Number(size_t i) const { return MisraRuleNumber(edition_, i); }
    // The test for the first rule must come before the comparison, as i - 1 would wrap around at
    // 0. EndsChapter guards the last rule in the same way.
    bool StartsChapter(size_t i) const { return i == 0 || Chapter(i - 1) != Chapter(i); }
    bool EndsChapter(size_t i) const { return i + 1 == Size() || Chapter(i + 1) != Chapter(i); }
    // Exactly the required rules are checked.
    bool RequiredOnly() const
    {
        for (size_t i = 0; i < Size(); ++i) {
            if (On(i) != Required(i))
                return false;
        }
        return true;
    }
    // Calls `run` (first, last) for every maximal run of rules whose check is `state`.
    template <typename Run>
    void ForEachRun(bool state, Run run) const
    {
        // The loop has no increment of its own because each pass moves i by a different amount:
        // one rule when the state does not match, otherwise past the whole run. With rules 0, 1
        // and 3 on, the calls for true are (0, 1) and (3, 3).
        for (size_t i = 0; i < Size();) {
            if (On(i) != state) {
                ++i;
                continue;
            }
            size_t last = i;
            while (last + 1 < Size() && On(last + 1) == state)
                ++last;
            run(i, last);
            i = last + 1;
        }
    }

private:
    int edition_;
    std::span<const COHMisraRule> rules_;
    const std::vector<uint8_t>& checked_;
};

// A run of MISRA C:2004 rules, a whole chapter written as its number.
std::string Range(const Selection& rules, size_t first, size_t last)
{
    const std::string chapterOfFirst = std::to_string(rules.Chapter(first));
    if (first == last)
        return rules.StartsChapter(first) && rules.EndsChapter(first) ? chapterOfFirst : rules.Number(first);
    if (rules.Chapter(first) == rules.Chapter(last) && rules.StartsChapter(first) && rules.EndsChapter(last))
        return chapterOfFirst;
    // Each end is shortened on its own. Chapter 1 has five rules and chapter 2 four, so positions
    // 0 to 8 give "1-2", 0 to 5 give "1-2.1" and 1 to 5 give "1.2-2.1".
    return (rules.StartsChapter(first) ? chapterOfFirst : rules.Number(first)) + "-" +
           (rules.EndsChapter(last) ? std::to_string(rules.Chapter(last)) : rules.Number(last));
}

// "required" and the chapters and rules that differ from it.
std::string RequiredList(const Selection& rules)
{
    std::string list = "required";
    for (size_t start = 0; start < rules.Size();) {
        size_t end = start;
        while (!rules.EndsChapter(end))
            ++end;
        // Gathers three facts about the chapter: whether it departs from the required set, whether
        // all its rules are on and whether none is. A chapter that does not depart adds nothing to
        // the list.
        bool differs = false;
        bool all = true;
        bool none = true;
        for (size_t i = start; i <= end; ++i) {
            differs = differs || rules.On(i) != rules.Required(i);
            all = all && rules.On(i);
            none = none && !rules.On(i);
        }
        const std::string chapter = std::to_string(rules.Chapter(start));
        // The chapter number stands in for its rules when they are all on or all off. Rule 1.5 is
        // advisory, so checking all of chapter 1 adds ",1", whereas checking 3.1 but not 3.3, both
        // advisory, adds just ",3.1".
        if (differs && all) {
            list += "," + chapter;
        } else if (differs && none) {
            list += ",~" + chapter;
        } else if (differs) {
            for (size_t i = start; i <= end; ++i) {
                if (rules.On(i) && !rules.Required(i))
                    list += "," + rules.Number(i);
                else if (!rules.On(i) && rules.Required(i))
                    list += ",~" + rules.Number(i);
            }
        }
        start = end + 1;
    }
    return list;
}

}  // namespace

std::optional<std::string> Misra1998Argument(const std::vector<uint8_t>& checked)
{
    const Selection rules(1, checked);
    std::string list;
    // Each piece starts with a comma, and the first comma is cut off below. Marks on rules 1 to 5
    // and 7 collect ",1-5,7", which becomes "1-5,7".
    rules.ForEachRun(true, [&](size_t first, size_t last) {
        if (first == 0 && last + 1 == rules.Size())
            list += ",all";
        else if (first == last)
            list += "," + rules.Number(first);
        else
            list += "," + rules.Number(first) + "-" + rules.Number(last);
    });
    if (list.empty())
        return std::nullopt;
    // The empty list has already returned, so substr(1) has a comma to drop. The word "required"
    // replaces the ranges only when the marks match the required set exactly.
    const std::string body = rules.RequiredOnly() ? "required" : list.substr(1);
    // The spelling depends on the override, not on the active edition: a project that picks MISRA
    // C:1998 by its radio button gets "--misrac1998=".
    return (EditionOverride() == 1 ? "--misrac=" : "--misrac1998=") + body;
}

std::optional<std::string> Misra2004Argument(const std::vector<uint8_t>& checked)
{
    const Selection rules(2, checked);
    std::string explicitList;
    rules.ForEachRun(true, [&](size_t first, size_t last) { explicitList += "," + Range(rules, first, last); });
    if (explicitList.empty())
        return std::nullopt;
    // Three spellings of the same selection compete, and the shortest wins; on equal length the
    // earlier one stays. With all rules checked the ranges give "1-21", the exclusions give "all",
    // and "all" is taken.
    std::string chosen = explicitList.substr(1);
    std::string exclusion = "all";
    rules.ForEachRun(false, [&](size_t first, size_t last) { exclusion += ",~" + Range(rules, first, last); });
    if (exclusion.size() < chosen.size())
        chosen = exclusion;
    const std::string required = RequiredList(rules);
    if (required.size() < chosen.size())
        chosen = required;
    return "--misrac2004=" + chosen;
}

}  // namespace misra
