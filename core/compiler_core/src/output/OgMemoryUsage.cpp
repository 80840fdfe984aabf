/*
 * Turns the sizes of segment parts into lines of text, summed either by memory type or by segment
 * name. Both summaries collect their sums in an ordered map, let the customizer turn each sum into
 * a count with its unit words, and hand rows of cells to Render, which prints them through a text
 * table and splits the output into lines. Rows therefore follow the order of the map's keys, not
 * that of the parts.
 */
#include "core/compiler_core/src/output/OgMemoryUsage.h"

#include <map>
#include <sstream>

#include "ToolUtil/general/GeTextTable.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

namespace {

using Cell = GeTextTable::Cell;

// Right-aligned so that the digit groups of different rows stand under each other.
Cell Number(std::uint64_t count) { return Cell(OgMemoryUsage::FormatCount(count), GeTextTable::kRight); }

// The summaries have no heading: the table starts with an empty header row, which prints no line.
std::vector<std::string> Render(const std::vector<GeTextTable::Row>& rows) {
    GeTextTable table({});
    for (const GeTextTable::Row& row : rows) table.Rows().push_back(row);
    std::ostringstream stream;
    table.Print(stream, 1, 0, 1);
    std::vector<std::string> lines;
    std::istringstream text(stream.str());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// Byte sums of one memory type: weak parts go to shared, the others to plain.
struct MemoryTotals {
    std::uint64_t plain = 0;
    std::uint64_t shared = 0;
};

}  // namespace

std::string OgMemoryUsageCustomizer::MemoryName(std::int32_t memoryType) const {
    return OgSegmentConstants::AsmName(memoryType);
}

// A null pointer skips that answer. The count is both input and output: it must hold the raw sum
// on entry and is replaced by the adjusted one.
void OgMemoryUsageCustomizer::Describe(std::int32_t memoryType, std::uint64_t* count, std::string* singular,
                                       std::string* plural, std::string* name) const {
    if (count != nullptr) *count = AdjustCount(memoryType, *count);
    if (singular != nullptr) *singular = SingularUnit(memoryType);
    if (plural != nullptr) *plural = PluralUnit(memoryType);
    if (name != nullptr) *name = MemoryName(memoryType);
}

std::string OgMemoryUsage::FormatCount(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits is left: 1234567 has 6 left at index
        // 1 and 3 left at index 4, giving "1 234 567".
        if (i != 0 && (digits.size() - i) % 3 == 0) text += ' ';
        text += digits[i];
    }
    return text;
}

std::vector<std::string> OgMemoryUsage::MemorySummary(const std::vector<OgSegmentPart*>& parts,
                                                      const std::string& moduleName, bool combinedOrder,
                                                      const OgMemoryUsageCustomizer& customizer) {
    std::map<std::int32_t, MemoryTotals> totals;
    for (const OgSegmentPart* part : parts) {
        MemoryTotals& total = totals[part->SegmentType()];
        (part->IsWeak() ? total.shared : total.plain) += part->Size();
    }
    std::vector<GeTextTable::Row> rows;
    for (const auto& [memoryType, total] : totals) {
        // A type whose parts are all empty gets no row, but one with only shared bytes does, with
        // a plain count of 0.
        if (total.plain == 0 && total.shared == 0) continue;
        std::uint64_t count = total.plain;
        std::string singular, plural, name;
        customizer.Describe(memoryType, &count, &singular, &plural, &name);
        // The unit word is picked after the customizer has adjusted the count, so it agrees with
        // the number printed, not with the raw sum.
        GeTextTable::Row row{Number(count), Cell(count == 1 ? singular : plural), Cell("of"), Cell(name),
                             Cell("memory")};
        if (total.shared != 0) {
            // The shared sum is adjusted on its own and chooses between the same two unit words by
            // its own value.
            const std::uint64_t shared = customizer.AdjustCount(memoryType, total.shared);
            row.insert(row.end(), {Cell("(+"), Number(shared), Cell(shared == 1 ? singular : plural), Cell("shared)")});
        }
        if (combinedOrder) row.emplace_back(" in module " + moduleName);
        rows.push_back(std::move(row));
    }
    // Without any bytes the summary still has one line, "0 bytes of memory", instead of being
    // empty.
    if (rows.empty()) {
        GeTextTable::Row row{Number(0), Cell("bytes"), Cell("of"), Cell("memory")};
        if (combinedOrder) row.emplace_back(" in module " + moduleName);
        rows.push_back(std::move(row));
    }
    return Render(rows);
}

std::vector<std::string> OgMemoryUsage::SegmentSummary(const std::vector<OgSegmentPart*>& parts,
                                                       const std::string& moduleName, bool combinedOrder,
                                                       const OgMemoryUsageCustomizer& customizer) {
    struct Entry {
        std::int32_t memoryType;
        std::uint64_t total = 0;
    };
    std::map<std::string, Entry> segments;
    // Parts of the same name share one entry: the first sets the memory type, later ones only add
    // their size. Weak parts count in full here, with no separate shared figure.
    for (const OgSegmentPart* part : parts)
        segments.try_emplace(part->Name(), Entry{part->SegmentType()}).first->second.total += part->Size();
    std::vector<GeTextTable::Row> rows;
    for (const auto& [name, entry] : segments) {
        if (entry.total == 0) continue;
        std::uint64_t count = entry.total;
        std::string singular, plural;
        customizer.Describe(entry.memoryType, &count, &singular, &plural, nullptr);
        GeTextTable::Row row{Number(count), Cell(count == 1 ? singular : plural), Cell("in segment"), Cell(name)};
        if (combinedOrder) row.emplace_back(", module " + moduleName);
        rows.push_back(std::move(row));
    }
    // The blank line that sets this summary apart is returned even when no segment has any bytes.
    std::vector<std::string> lines{" "};
    for (std::string& line : Render(rows)) lines.push_back(std::move(line));
    return lines;
}
