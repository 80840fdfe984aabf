#include "ToolUtil/general/GeTextTable.h"

#include <algorithm>
#include <ostream>

#include "ToolUtil/check/GeAssert.h"

namespace {

// Where one cell lies in the layout.
struct Placement {
    const GeTextTable::Cell* cell;
    int row;         // the row it starts in
    int slot;        // its first column
    int columns;     // its column span
    int rows;        // its row span, cut at the end of the table
    int horizontal;  // its alignments, checked
    int vertical;
};

// The share of `shortfall` that the i-th of n parts gets when it is spread evenly.
int EvenShare(int shortfall, int i, int n) {
    return static_cast<int>((static_cast<long long>(i + 1) * shortfall) / n -
                            (static_cast<long long>(i) * shortfall) / n);
}

// An alignment outside 0..2 is reported; the cell is then laid out as aligned to 0.
int CheckedAlignment(int alignment) {
    if (alignment >= 0 && alignment <= 2) return alignment;
    GeInternalError("GeTextTable - unknown alignment");
    return 0;
}

// Adds `shortfall` to sizes[first .. first + n - 1] by the alignment.
void Distribute(std::vector<int>& sizes, int first, int n, int shortfall, int alignment) {
    switch (alignment) {
    case 0: sizes[first + n - 1] += shortfall; break;
    case 1: sizes[first] += shortfall; break;
    default:
        for (int i = 0; i < n; ++i) sizes[first + i] += EvenShare(shortfall, i, n);
        break;
    }
}

std::string Aligned(const std::string& text, int width, int alignment) {
    const int fill = std::max(0, width - static_cast<int>(text.size()));
    int before = 0;
    switch (alignment) {
    case 0: before = 0; break;
    case 1: before = fill; break;
    default: before = fill / 2; break;
    }
    return std::string(before, ' ') + text + std::string(fill - before, ' ');
}

}  // namespace

std::vector<std::string> GeTextTable::Cell::Lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int GeTextTable::Cell::Height() const {
    return static_cast<int>(Lines().size()) + (rule != kNoRule ? 1 : 0);
}

int GeTextTable::Cell::Width() const {
    std::size_t width = 0;
    for (const std::string& line : Lines()) width = std::max(width, line.size());
    return static_cast<int>(width);
}

GeTextTable::GeTextTable(const Row& header) : rows_{header} {
    for (Cell& cell : rows_.front()) cell.rule = kRuleBelow;
}

void GeTextTable::Print(std::ostream& stream, int gap, int blankLines, int indent) const {
    const int rowCount = static_cast<int>(rows_.size());
    const int effectiveGap = std::max(gap, 1);

    // Lay the cells out on slots; held[s] counts the rows for which slot s is still taken.
    std::vector<Placement> placements;
    std::vector<std::vector<int>> cellsInRow(rowCount);  // placements covering a row, by slot
    std::vector<int> held;
    int slotCount = 0;
    for (int r = 0; r < rowCount; ++r) {
        std::vector<int> startsHere;
        int slot = 0;
        for (const Cell& cell : rows_[r]) {
            while (slot < static_cast<int>(held.size()) && held[slot] > 0) ++slot;
            const int columns = std::max(cell.columnSpan, 1);
            const int rows = std::min(std::max(cell.rowSpan, 1), rowCount - r);
            if (static_cast<int>(held.size()) < slot + columns) held.resize(slot + columns, 0);
            slotCount = std::max(slotCount, slot + columns);
            placements.push_back(
                {&cell, r, slot, columns, rows, CheckedAlignment(cell.horizontal), CheckedAlignment(cell.vertical)});
            startsHere.push_back(static_cast<int>(placements.size()) - 1);
            slot += columns;
        }
        // Cells held from earlier rows cover this row too.
        for (int p = 0; p < static_cast<int>(placements.size()); ++p) {
            const Placement& placement = placements[p];
            if (placement.row <= r && r < placement.row + placement.rows) cellsInRow[r].push_back(p);
        }
        for (int p : startsHere) {
            const Placement& placement = placements[p];
            if (placement.rows > 1) held[placement.slot] = placement.rows;
        }
        for (int& count : held) {
            if (count > 0) --count;
        }
    }
    for (std::vector<int>& cells : cellsInRow) {
        std::stable_sort(cells.begin(), cells.end(),
                         [&](int a, int b) { return placements[a].slot < placements[b].slot; });
    }

    // Measure the cells that span one column or one row.
    std::vector<int> widths(slotCount, 0);
    std::vector<int> heights(rowCount, 0);
    for (const Placement& placement : placements) {
        if (placement.columns == 1) widths[placement.slot] = std::max(widths[placement.slot], placement.cell->Width());
        if (placement.rows == 1) heights[placement.row] = std::max(heights[placement.row], placement.cell->Height());
    }
    // Widen and heighten for spanning cells. Blank lines never carry cell text, so a span's
    // height is the sum of its rows' text lines.
    auto spanHeight = [&](const Placement& placement) {
        int sum = 0;
        for (int i = 0; i < placement.rows; ++i) sum += heights[placement.row + i];
        return sum;
    };
    auto spanWidth = [&](const Placement& placement) {
        int sum = (placement.columns - 1) * effectiveGap;
        for (int i = 0; i < placement.columns; ++i) sum += widths[placement.slot + i];
        return sum;
    };
    for (const Placement& placement : placements) {
        const int shortRows = placement.cell->Height() - spanHeight(placement);
        if (shortRows > 0) Distribute(heights, placement.row, placement.rows, shortRows, placement.vertical);
        const int shortColumns = placement.cell->Width() - spanWidth(placement);
        if (shortColumns > 0) {
            Distribute(widths, placement.slot, placement.columns, shortColumns, placement.horizontal);
        }
    }

    // The content lines of every cell: its text with the rule below or above.
    std::vector<std::vector<std::string>> contents;
    contents.reserve(placements.size());
    for (const Placement& placement : placements) {
        const Cell& cell = *placement.cell;
        std::vector<std::string> lines = cell.Lines();
        const std::string rule(cell.Width(), '-');
        if (cell.rule == kRuleBelow) lines.push_back(rule);
        if (cell.rule == kRuleAbove) lines.insert(lines.begin(), rule);
        contents.push_back(std::move(lines));
    }

    for (int r = 0; r < rowCount; ++r) {
        for (int line = 0; line < heights[r]; ++line) {
            std::string buffer(std::max(indent, 0), ' ');
            bool first = true;
            for (int p : cellsInRow[r]) {
                const Placement& placement = placements[p];
                const Cell& cell = *placement.cell;
                if (!first) buffer.append(effectiveGap, ' ');
                first = false;
                int offset = 0;
                const int difference = spanHeight(placement) - cell.Height();
                switch (placement.vertical) {
                case 0: offset = 0; break;
                case 1: offset = difference; break;
                default: offset = difference / 2; break;
                }
                int index = line - offset;
                for (int earlier = placement.row; earlier < r; ++earlier) index += heights[earlier];
                const std::vector<std::string>& lines = contents[p];
                const std::string text = index >= 0 && index < static_cast<int>(lines.size()) ? lines[index] : "";
                buffer += Aligned(text, spanWidth(placement), placement.horizontal);
            }
            buffer.erase(buffer.find_last_not_of(' ') + 1);
            stream << buffer << '\n';
            for (int blank = 0; blank < blankLines; ++blank) stream << '\n';
        }
    }
}
