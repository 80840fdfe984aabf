#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/DiSourceLineSequence.h"
#include "ToolUtil/general/DiSourcePosition.h"
#include "ToolUtil/general/GeRcPtr.h"

// The general source line sequence: a table of rows, one per change of file or position, sorted
// by the entry at which they start. An entry belongs to the last row that starts at or before it;
// within a row the line grows by one per entry. Filled through its Builder (the readers of debug
// information, a Walk of another sequence), and walked back into any builder.
class OgSourceLineSequence : public DiSourceLineSequence {
public:
    struct Row {
        std::uint32_t start = 0;
        GeRcPtr<DiFile> file;  // null for the row that ends the source
        std::int32_t line = 0;
        std::int32_t column = 0;
        std::uint16_t depth = 0;
    };

    // Appends rows to a sequence's table; a copy shares the table and copies the state.
    class Builder : public DiSourceLineSequence::Builder {
    public:
        explicit Builder(OgSourceLineSequence& sequence);
        void EnterFile(std::uint32_t line, std::uint32_t column, const GeRcPtr<DiFile>& file) override;
        // With only the root frame left, nothing happens.
        void LeaveFile() override;
        void ChangeFile(std::uint32_t line, const GeRcPtr<DiFile>& file, std::uint32_t newLine) override;

    private:
        struct Frame {
            std::int32_t lastLine = 0;
            std::int32_t current = 0;  // the line reached at the next entry, minus one
            GeRcPtr<DiFile> returnFile;
            std::int32_t returnLine = 0;
            std::int32_t returnColumn = 0;
        };
        void Append(const GeRcPtr<DiFile>& file, std::int32_t line, std::int32_t column, std::size_t depth);

        std::vector<Row>* rows_;
        std::uint32_t entry_ = 1;
        GeRcPtr<DiFile> current_;
        std::vector<Frame> frames_{Frame{}};
    };

    OgSourceLineSequence() = default;
    // A sequence with the rows another sequence walks into it.
    static std::unique_ptr<OgSourceLineSequence> BuildSequence(const DiSourceLineSequence& source);

    // Entries outside the table (an empty table, an entry before the first row) have no line,
    // column, depth or file: 0, null, false, and HasNoSource true.

    std::uint32_t Line(std::uint32_t entry) const override;
    std::uint32_t Column(std::uint32_t entry) const override;
    bool HasNoSource(std::uint32_t entry) const override;
    bool IsDashFile(std::uint32_t entry) const override;
    std::uint32_t Depth(std::uint32_t entry) const override;
    DiFile* File(std::uint32_t entry) const override;
    std::uint32_t NextRowStart(std::uint32_t entry) const override;
    void Walk(DiSourceLineSequence::Builder& builder) const override;

    const std::vector<Row>& Rows() const { return rows_; }

    // Every entry at which `file` is at `line`, in row order (a header included twice gives two
    // positions); line 0 gives none.
    std::vector<DiSourcePosition> PositionsOf(const DiFile* file, std::uint32_t line, std::uint32_t columnWord) const;

private:
    // The index of the row an entry belongs to (the first row for an entry before it).
    std::size_t RowIndex(std::uint32_t entry) const;
    const Row* RowOf(std::uint32_t entry) const;
    std::vector<Row> rows_;
};
