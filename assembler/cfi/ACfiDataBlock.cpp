/*
 * Gathers the rows of a data block while the source is read and the code positions of those rows
 * later, then joins the two. RowData numbers a row and saves the part states in force before it;
 * OnPosition takes the positions in the same order, the first being the block's start. Once there
 * is one position more than rows, Finish replays the rows through MyBlock, which swaps row numbers
 * for code distances, and hands over the result.
 */
#include "assembler/cfi/ACfiDataBlock.h"

// The call-frame information handed over: the rows of the data block are numbered, and each
// number stands for the code position its line received. Rows whose lines share a position form
// one row of the result.
class ACfiDataBlock::MyBlock : public OgCallFrameInfo {
public:
    MyBlock(const OgCallFrameInfo::CommonPtr& common, const std::vector<std::uint32_t>& positions,
            std::optional<std::string> function)
        : OgCallFrameInfo(common, positions.back() - positions.front(), std::move(function)), positions_(positions) {}

    // Counts calls instead of using the row number. Positions 16, 18, 18, 22 give distances 2 and
    // 6; the third entry equals the last one passed, so its rules join that row.
    void AdvanceTo(std::uint32_t) override {
        if (++next_ >= positions_.size())
            return;
        if (positions_[next_] == positions_[passed_])
            return;
        passed_ = next_;
        OgCallFrameInfo::AdvanceTo(positions_[passed_] - positions_.front());
    }

private:
    const std::vector<std::uint32_t>& positions_;
    std::size_t passed_ = 0;
    std::size_t next_ = 0;
};

ACfiDataBlock::ACfiDataBlock(std::string name, ACfiCommonBlock& common, std::int32_t module, AcfiAfe& afe,
                             ACfiCollection& collection)
    : ACfiBlock(std::move(name), common.NamesBlock().GetNames()), common_(common), module_(module), afe_(afe),
      collection_(collection) {
    parts_.push_back(common.PartStates());
}

OgCallFrameInfoRowBuilder& ACfiDataBlock::RowData() {
    ++rowCount_;
    rowData_.AdvanceTo(static_cast<std::uint32_t>(rowCount_));
    snapshots_.push_back(parts_.back());
    return rowData_;
}

// An empty function still counts as set; that is how NOFUNCTION works.
void ACfiDataBlock::SetFunction(std::optional<std::string> function) {
    function_ = std::move(function);
    functionSet_ = true;
}

void ACfiDataBlock::RememberParts() {
    ++depth_;
    parts_.push_back(parts_.back());
}

void ACfiDataBlock::RestoreParts() {
    --depth_;
    // The bottom entry, copied from the common block, is never popped.
    if (parts_.size() > 1)
        parts_.pop_back();
}

void ACfiDataBlock::SetConditional(const std::vector<std::string>& labels) {
    conditional_ = true;
    labels_.insert(labels_.end(), labels.begin(), labels.end());
}

void ACfiDataBlock::OnPosition(std::uint32_t position) {
    const std::uint32_t codeAlign = common_.CodeAlign();
    if (codeAlign != 0 && position % codeAlign != 0) {
        afe_.ReportText("Code offset used for CFI not code-aligned (data block " + name_ +
                        ", code offset into it is " + std::to_string(position) + ")");
        position = positions_.empty() ? 0 : positions_.back();
    }
    if (positions_.empty()) {
        if (collection_.module != module_ || !collection_.collection) {
            collection_.module = module_;
            collection_.collection = std::make_unique<BackTraceCollection>();
        }
        insertionPoint_ = afe_.CurrentStatement();
    }
    // With three positions stored, the snapshot at index 2 holds the part states before row 3,
    // thus those in force since the last position. They are checked only if code lies between, as
    // several rules at one position may pass through incomplete states.
    if (!positions_.empty() && snapshots_.size() >= positions_.size() && position != positions_.back()) {
        const std::string suffix = " (data block " + name_ + ", code offset into it is " +
                                   std::to_string(positions_.back()) + ")";
        if (!snapshots_[positions_.size() - 1].Check(suffix))
            error_ = true;
    }
    positions_.push_back(position);
    if (positions_.size() == static_cast<std::size_t>(rowCount_) + 1)
        Finish();
}

void ACfiDataBlock::Finish() {
    if (error_)
        return;
    MyBlock block(common_.GetCommon(), positions_, function_);
    rowData_.ReplayAll(block);

    if (BlockKind() == kPicker) {
        block.SetPicker();
    } else if (BlockKind() == kConditional) {
        for (const std::string& label : labels_) {
            std::int32_t segment = 0;
            std::uint32_t offset = 0;
            if (afe_.LocalLabelPosition(label, segment, offset))
                block.AddCondition(static_cast<std::uint32_t>(segment) * 8 + 1, offset);
            else
                afe_.ReportText("Label " + label + " hasn't been defined locally");
        }
    }
    BackTraceCollection& collection = *collection_.collection;
    // The lambda refers to the local block, so it must run before Finish returns.
    afe_.InsertBackTrace(
        [&](std::int32_t functionIndex, std::vector<std::uint8_t>& bytes) {
            collection.Write(block, functionIndex, bytes);
        },
        insertionPoint_, function_);
}
