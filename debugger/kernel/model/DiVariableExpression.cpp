#include "debugger/kernel/model/DiVariableExpression.h"

GeRcPtr<DiVariableExpression> DiVariableExpression::Unsigned(std::uint64_t value) {
    GeRcPtr<DiVariableExpression> expression(new DiVariableExpression(kUnsigned));
    expression->unsignedValue_ = value;
    return expression;
}

GeRcPtr<DiVariableExpression> DiVariableExpression::Signed(std::int64_t value) {
    GeRcPtr<DiVariableExpression> expression(new DiVariableExpression(kSigned));
    expression->unsignedValue_ = static_cast<std::uint64_t>(value);
    return expression;
}

GeRcPtr<DiVariableExpression> DiVariableExpression::Bytes(std::vector<std::uint8_t> bytes) {
    GeRcPtr<DiVariableExpression> expression(new DiVariableExpression(kBytes));
    expression->bytes_ = std::move(bytes);
    return expression;
}

GeRcPtr<DiVariableExpression> DiVariableExpression::Location(const OgLocationExprPtr& location, std::uint64_t size,
                                                             std::int32_t memoryType) {
    GeRcPtr<DiVariableExpression> expression(new DiVariableExpression(kLocation));
    expression->expression_ = location;
    expression->size_ = size;
    expression->memoryType_ = memoryType;
    return expression;
}
