#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfoData.h"
#include "ToolUtil/debuginfo/OgCfiSegmentRef.h"
#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"

// The call-frame information of one code block (as a rule one function): its own rows, recorded
// as a row program whose first row starts at offset 0, over a common part that many blocks share
// (alignment factors, return address, initial row).
class OgCallFrameInfo : public OgCallFrameInfoData {
public:
    class Common;
    using CommonPtr = GeRcPtr<Common>;

    // A condition entry of a conditional block: a word holding a 3-bit kind in its low bits and an
    // index above them, and a value.
    using Condition = std::pair<std::uint32_t, std::uint32_t>;

    // The writers' form: `function` is the function label's name, or none.
    OgCallFrameInfo(const CommonPtr& common, std::uint32_t codeSize, std::optional<std::string> function);
    // The readers' form: the block's code segment, or none.
    OgCallFrameInfo(const CommonPtr& common, std::uint32_t codeLength, OgCfiSegmentRef segment);

    const CommonPtr& GetCommon() const { return common_; }
    std::uint32_t CodeSize() const { return codeSize_; }
    std::uint32_t CodeLength() const { return codeSize_; }
    const std::optional<std::string>& Function() const { return function_; }
    const OgCfiSegmentRef& Segment() const { return segment_; }

    // The block applies to its whole segment part rather than to listed ranges.
    void MarkWholeSegment() { wholeSegment_ = true; }
    bool IsWholeSegment() const { return wholeSegment_; }
    void AddRange(const OgCfiRangeLabel& label) { ranges_.push_back(label); }
    bool HasRanges() const { return !ranges_.empty(); }
    std::uint32_t RangeCount() const { return static_cast<std::uint32_t>(ranges_.size()); }
    const OgCfiRangeLabel& Range(std::uint32_t i) const { return ranges_.at(i); }
    // Neither ranges nor the whole-segment mark.
    bool IsDefault() const { return ranges_.empty() && !wholeSegment_; }

    void SetPicker() { picker_ = true; }
    bool IsPicker() const { return picker_; }
    void AddCondition(std::uint32_t entry, std::uint32_t value) { conditions_.emplace_back(entry, value); }
    bool HasConditions() const { return !conditions_.empty(); }
    std::uint32_t ConditionCount() const { return static_cast<std::uint32_t>(conditions_.size()); }
    const Condition& GetCondition(std::uint32_t i) const { return conditions_.at(i); }

private:
    CommonPtr common_;
    std::uint32_t codeSize_;
    std::optional<std::string> function_;
    OgCfiSegmentRef segment_;
    bool wholeSegment_ = false;
    std::vector<OgCfiRangeLabel> ranges_;
    bool picker_ = false;
    std::vector<Condition> conditions_;
};

// What the blocks of many functions share: the names block, the code alignment factor (code
// offsets in records are divided by it), the data alignment factor (frame offsets are divided by
// it), the resource holding the return address and its address space, and the initial row. A
// common part either stands on its own (a base) or extends another one with further names and
// initial rules. Equal common parts are written once.
class OgCallFrameInfo::Common : public GeRcObjectShare {
public:
    class Impl;

    explicit Common(std::unique_ptr<Impl> impl);
    ~Common() override;

    const OgCfiNamesPtr& GetNames() const;
    std::uint32_t CodeAlign() const;
    std::int32_t DataAlign() const;
    OgCfiResourceRef ReturnAddress() const;
    std::int32_t ReturnAddressSpace() const;
    std::int32_t ReturnAddressMemoryType() const { return ReturnAddressSpace(); }
    // The common part this one extends, or null.
    CommonPtr Parent() const;
    CommonPtr Extended() const { return Parent(); }
    // The initial rows of the parents, then this part's own initial row.
    void ApplyInitial(OgCallFrameInfoRowBuilder& receiver) const;
    void ApplyInitialRow(OgCallFrameInfoRowBuilder& receiver) const { ApplyInitial(receiver); }
    // This part's own initial rules.
    const OgCallFrameInfoData& InitialProgram() const;
    const Impl& GetImpl() const { return *impl_; }

    friend bool operator==(const Common& a, const Common& b);
    // A strict order that serves as the key order of maps.
    friend bool operator<(const Common& a, const Common& b);

private:
    std::unique_ptr<Impl> impl_;
};

// A base common part.
OgCallFrameInfo::CommonPtr MakeBaseCommon(const OgCfiNamesPtr& names, std::uint32_t codeAlign, std::int32_t dataAlign,
                                          const OgCfiResourceRef& returnAddress, std::int32_t returnAddressSpace,
                                          const OgCallFrameInfoData& initialRow);
// A common part that extends `parent` with the names of an extension names block.
OgCallFrameInfo::CommonPtr MakeExtendedCommon(const OgCallFrameInfo::CommonPtr& parent, const OgCfiNamesPtr& names,
                                              const OgCallFrameInfoData& initialRow);

// Orders counted common parts by content, for maps keyed by common part.
struct OgCallFrameInfoCommonLess {
    bool operator()(const OgCallFrameInfo::CommonPtr& a, const OgCallFrameInfo::CommonPtr& b) const { return *a < *b; }
};
