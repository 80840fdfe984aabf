#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// Lays out rows of multi-line text cells in aligned columns, for the tables of the compiler's
// list file (segment part sizes, stack usage). Columns are slots of a running row layout:
// every cell takes the next slot that no cell of an earlier row still holds; a cell spanning
// several columns takes that many consecutive slots, and a cell spanning several rows holds its
// first slot for that many rows. Columns and rows grow to fit the cells that span them.
class GeTextTable {
public:
    enum Alignment { kLeft = 0, kTop = 0, kRight = 1, kBottom = 1, kCentre = 2 };
    enum Rule { kNoRule = 0, kRuleBelow = 1, kRuleAbove = 2 };

    struct Cell {
        Cell(std::string text, int horizontal = kLeft, int vertical = kTop)
            : text(std::move(text)), horizontal(horizontal), vertical(vertical) {}

        // Lines separated by "\n"; a line feed at the very end adds no line.
        std::vector<std::string> Lines() const;
        // Its lines, plus one for a rule.
        int Height() const;
        // Its longest line.
        int Width() const;

        std::string text;
        int horizontal;
        int vertical;
        int columnSpan = 1;
        int rowSpan = 1;
        int rule = kNoRule;
    };
    using Row = std::vector<Cell>;

    // The table starts with a copy of the header row, every cell of it underlined.
    explicit GeTextTable(const Row& header);

    std::vector<Row>& Rows() { return rows_; }
    const std::vector<Row>& Rows() const { return rows_; }

    // Every text line starts with `indent` blanks, cells are separated by `gap` blanks (0 counts
    // as 1), trailing blanks are removed, and every line is followed by `blankLines` empty lines.
    void Print(std::ostream& stream, int gap, int blankLines, int indent) const;

private:
    std::vector<Row> rows_;
};
