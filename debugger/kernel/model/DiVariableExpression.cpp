/*
 * Builds variable expressions of the different kinds and reports or prints where their values are
 * stored. Each factory fills the fields of its own kind and leaves the others at their defaults,
 * so the kind must be checked before a value is used. VisitLocations passes a location expression
 * on to the free evaluator function but walks a register tuple itself.
 */
#include "debugger/kernel/model/DiVariableExpression.h"

#include "ToolUtil/debuginfo/OgLocationEvaluator.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/TvResourceTupleTavroReader.h"

GeRcPtr<DiVariableExpression> DiVariableExpression::Unsigned(std::uint64_t value) {
    GeRcPtr<DiVariableExpression> expression(new DiVariableExpression(kUnsigned));
    expression->unsignedValue_ = value;
    return expression;
}

GeRcPtr<DiVariableExpression> DiVariableExpression::Signed(std::int64_t value) {
    GeRcPtr<DiVariableExpression> expression(new DiVariableExpression(kSigned));
    // Signed values share the unsigned field as a bit pattern: -1 is stored as 0xFFFFFFFFFFFFFFFF,
    // and SignedValue casts it back.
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

GeRcPtr<DiVariableExpression> DiVariableExpression::Register(const OgCfiResourceRef& resource) {
    // The result has kind kLocation, so it is evaluated like any other expression and not as a
    // tuple of one.
    return Location(OgLocationRegister::Create(resource), 0, 3);
}

GeRcPtr<DiVariableExpression> DiVariableExpression::Tuple(const OgRegisterListPtr& tuple, bool reverse) {
    GeRcPtr<DiVariableExpression> expression(new DiVariableExpression(kTuple));
    expression->tuple_ = tuple;
    expression->reverse_ = reverse;
    return expression;
}

std::int32_t DiVariableExpression::VisitLocations(OgLocationExpr::Loader& loader,
                                                  OgLocationExpr::LocationVisitor& visitor,
                                                  std::uint64_t size) const {
    if (kind_ == kLocation && expression_)
        return ::VisitLocations(expression_, loader, visitor, static_cast<std::uint32_t>(size),
                                static_cast<std::uint32_t>(size >> 32), memoryType_);
    if (kind_ != kTuple || !tuple_.IsSet()) return 0;
    std::int32_t result = 0;
    const std::uint32_t count = tuple_.Count();
    for (std::uint32_t i = 0; i < count; ++i) {
        // For three reversed registers, i = 0, 1, 2 picks entries 2, 1, 0.
        const OgCfiResourceRef& resource = tuple_.At(reverse_ ? count - 1 - i : i);
        // An answer does not stop the walk; each one overwrites the one before. The caller's
        // `size` plays no part for tuples.
        result = visitor.RegisterLocation(resource, static_cast<std::uint32_t>(resource.Size()));
    }
    return result;
}

void DiVariableExpression::Print(std::ostream& out) const {
    if (kind_ == kTuple && tuple_.IsSet()) {
        TvResourceTupleTavroReader::Print(tuple_, out);
    } else if (kind_ == kLocation && expression_) {
        out << size_ << '/';
        expression_->Print(out);
    }
}
