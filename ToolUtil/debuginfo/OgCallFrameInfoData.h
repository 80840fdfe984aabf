#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfoRowBuilder.h"
#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

class OgCfiRowReader;

// The encoded form of a sequence of rows: one opcode byte per operation followed by its operands
// as unsigned LEB128 numbers (resources and frames by global index, offsets as their 32-bit
// two's-complement pattern); expressions are kept aside in the order the operations refer to
// them.
struct OgCfiRowProgram {
    enum Opcode : std::uint8_t {
        kAdvanceTo = 0, kValid = 1, kInvalid = 2, kAtFrame = 3, kUndefined = 4, kSameValue = 5,
        kInResource = 6, kConcat = 7, kResourceExpression = 8, kCfaResourceOffset = 9, kCfaUsed = 10,
        kCfaExpression = 11, kCfaNotUsed = 12, kRememberState = 13, kRestoreState = 14, kOpcodeCount = 15,
    };

    std::vector<std::uint8_t> bytes;
    std::vector<OgLocationExprPtr> expressions;
    std::uint32_t lastOffset = 0;
    bool flag = true;  // set from creation on; takes part in comparison only
    std::int32_t depth = 0;
    OgCfiNamesPtr names;

    // Equal bytes, last offset, flag and depth; expressions and names are not compared.
    static bool Equal(const OgCfiRowProgram& a, const OgCfiRowProgram& b);
    static bool Less(const OgCfiRowProgram& a, const OgCfiRowProgram& b);
};

// A row builder that records the operations it receives as a row program, compactly and
// comparably; the lingua franca between the producers of call-frame information and its writers.
class OgCallFrameInfoData : public OgCallFrameInfoBuilder {
public:
    explicit OgCallFrameInfoData(const OgCfiNamesPtr& names);
    OgCallFrameInfoData(const OgCallFrameInfoData& other);
    OgCallFrameInfoData& operator=(OgCallFrameInfoData other);
    ~OgCallFrameInfoData() override;
    void swap(OgCallFrameInfoData& other) noexcept { program_.swap(other.program_); }

    void Valid() override;
    void Invalid() override;
    void CfaResourceOffset(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) override;
    void CfaUsed(const OgCfiFrameRef& frame) override;
    void CfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) override;
    void CfaNotUsed(const OgCfiFrameRef& frame) override;
    void Undefined(const OgCfiResourceRef& resource) override;
    void SameValue(const OgCfiResourceRef& resource) override;
    void AtFrame(const OgCfiResourceRef& resource, const OgCfiFrameRef& frame, std::int32_t offset) override;
    // A resource held in itself is recorded as SameValue.
    void InResource(const OgCfiResourceRef& resource, const OgCfiResourceRef& other) override;
    void Concat(const OgCfiResourceRef& resource) override;
    void ResourceExpression(const OgCfiResourceRef& resource, const OgLocationExprPtr& expression) override;
    void RememberState() override;
    void RestoreState() override;
    // Records the distance from the last location and keeps the new one.
    void AdvanceTo(std::uint32_t location) override;

    const OgCfiNamesPtr& GetNames() const { return program_->names; }
    const OgCfiRowProgram& Program() const { return *program_; }

    // A reader over this program, positioned before the first row.
    std::unique_ptr<OgCfiRowReader> NewRowReader() const;
    std::unique_ptr<OgCfiRowReader> StartRows() const { return NewRowReader(); }
    // Every row in order, each but the last followed by AdvanceTo of the next row's offset.
    void ReplayAll(OgCallFrameInfoBuilder& receiver) const;
    // The first row; more rows are the internal error "More than one row in call frame info data".
    void ReplaySingleRow(OgCallFrameInfoRowBuilder& receiver) const;
    void ApplySingleRow(OgCallFrameInfoRowBuilder& receiver) const { ReplaySingleRow(receiver); }

    friend bool operator==(const OgCallFrameInfoData& a, const OgCallFrameInfoData& b) {
        return OgCfiRowProgram::Equal(*a.program_, *b.program_);
    }
    friend bool operator!=(const OgCallFrameInfoData& a, const OgCallFrameInfoData& b) { return !(a == b); }
    friend bool operator<(const OgCallFrameInfoData& a, const OgCallFrameInfoData& b) {
        return OgCfiRowProgram::Less(*a.program_, *b.program_);
    }

private:
    void Op(std::uint8_t opcode);
    void Operand(std::uint32_t value);
    std::unique_ptr<OgCfiRowProgram> program_;
};

// Replays a row program one row at a time. It reads the program in place: the program must
// outlive the reader and stay unchanged while it is read.
class OgCfiRowReader {
public:
    static constexpr std::uint32_t kEnd = 0xFFFFFFFF;

    explicit OgCfiRowReader(const OgCfiRowProgram& program);

    // Applies the operations of the next row to the receiver and answers the offset at which the
    // following row begins, or kEnd when the program is exhausted. Never calls AdvanceTo.
    std::uint32_t NextRow(OgCallFrameInfoRowBuilder& receiver);
    // The same, with -1 at the end.
    std::int64_t ReadRow(OgCallFrameInfoRowBuilder& receiver);

private:
    bool ReadNumber(std::uint32_t& value);
    const OgCfiRowProgram& program_;
    OgCfiNamesPtr names_;
    std::size_t position_ = 0;
    std::size_t expression_ = 0;
    std::uint32_t offset_ = 0;
    bool stopped_ = false;
};
