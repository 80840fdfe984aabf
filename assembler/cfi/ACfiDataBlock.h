#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/BackTraceCollection.h"
#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "assembler/cfi/AcfiAfe.h"
#include "assembler/cfi/ACfiBlock.h"
#include "assembler/cfi/ACfiCommonBlock.h"
#include "assembler/cfi/ACfiPartStates.h"

// The back-trace collection of the module being written, shared by the data blocks: a new one is
// started when a block of another module receives its first code position.
struct ACfiCollection {
    std::optional<std::int32_t> module;
    std::unique_ptr<BackTraceCollection> collection;
};

// A data block: the call-frame information of one stretch of code, as a rule one function. Each
// directive starts a numbered row; the code positions of the lines arrive later, while the object
// records are built, and when all have arrived the rows become the function's call-frame
// information, which is handed to the object output.
class ACfiDataBlock : public ACfiBlock {
public:
    enum Kind { kOrdinary = 0, kPicker = 1, kConditional = 2 };

    ACfiDataBlock(std::string name, ACfiCommonBlock& common, std::int32_t module, AcfiAfe& afe,
                  ACfiCollection& collection);

    // Starts a new row and answers the builder for its rules.
    OgCallFrameInfoRowBuilder& RowData() override;
    ACfiNamesBlock& NamesBlock() const override { return common_.NamesBlock(); }
    void PartUndefined(const ACfiResource* resource) override { parts_.back().SetUndefined(resource); }
    void PartValue(const ACfiResource* resource) override { parts_.back().SetValue(resource); }
    void PartConcat(const ACfiResource* resource) override { parts_.back().SetConcat(resource); }
    std::int32_t DataAlign() override { return common_.DataAlign(); }
    std::uint32_t CodeAlign() override { return common_.CodeAlign(); }

    ACfiCommonBlock& CommonBlock() const { return common_; }
    std::int32_t ModuleNumber() const { return module_; }
    bool HasFunction() const { return functionSet_; }
    void SetFunction(std::optional<std::string> function);
    void RememberParts();
    void RestoreParts();
    bool HasRemembered() const { return depth_ != 0; }
    bool IsPicker() const { return picker_; }
    void SetPicker() { picker_ = true; }
    bool IsConditional() const { return conditional_; }
    void SetConditional(const std::vector<std::string>& labels);
    Kind BlockKind() const { return picker_ ? kPicker : (conditional_ ? kConditional : kOrdinary); }
    std::int32_t RowCount() const { return rowCount_; }

    // A code position has arrived for one of the block's requests.
    void OnPosition(std::uint32_t position);

private:
    class MyBlock;
    void Finish();

    ACfiCommonBlock& common_;
    std::int32_t module_;
    AcfiAfe& afe_;
    ACfiCollection& collection_;
    std::optional<std::string> function_;
    bool functionSet_ = false;
    std::int32_t rowCount_ = 0;
    std::vector<std::uint32_t> positions_;
    AcfiStatement* insertionPoint_ = nullptr;
    std::int32_t depth_ = 0;
    std::vector<std::string> labels_;
    std::vector<ACfiPartStates> snapshots_;
    std::vector<ACfiPartStates> parts_;  // the top is the current part states
    bool error_ = false;
    bool picker_ = false;
    bool conditional_ = false;
};
