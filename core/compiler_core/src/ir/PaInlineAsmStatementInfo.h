#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quillc {

// One inline assembler statement as the back end reads it: its text and its operands.
class PaInlineAsmStatementInfo {
public:
    struct Value {
        std::uint32_t words[4] = {};
    };
    virtual ~PaInlineAsmStatementInfo() = default;
    virtual const std::string& StatementText() const = 0;
    virtual std::size_t OperandCount() const = 0;
    virtual std::int32_t OperandFirst(std::size_t index) const = 0;
    virtual std::int32_t OperandSecond(std::size_t index) const = 0;
    virtual Value OperandValue(std::size_t index) const = 0;
};

class PaInlineAsmStatementInfoConcrete final : public PaInlineAsmStatementInfo {
public:
    struct Operand {
        std::int32_t first = 0;
        std::int32_t second = 0;
        Value value;
    };
    // The text up to its terminating zero; the translation passes no operands.
    explicit PaInlineAsmStatementInfoConcrete(const char* text, std::vector<Operand> operands = {})
        : text_(text != nullptr ? text : ""), operands_(std::move(operands)) {}
    const std::string& StatementText() const override { return text_; }
    std::size_t OperandCount() const override { return operands_.size(); }
    std::int32_t OperandFirst(std::size_t index) const override { return operands_[index].first; }
    std::int32_t OperandSecond(std::size_t index) const override { return operands_[index].second; }
    Value OperandValue(std::size_t index) const override { return operands_[index].value; }

private:
    std::string text_;
    std::vector<Operand> operands_;
};

}  // namespace quillc
