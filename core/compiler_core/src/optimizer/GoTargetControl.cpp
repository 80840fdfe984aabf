/*
 * Keeps a table of which operations the target supports and gives the default answers to the
 * optimizer's questions about expression trees. Registrations fill the type and memory rows of the
 * support table, and the questions about operations read it back through GoMain's single record,
 * so they depend on what was registered before they are asked. Codes arrive in the back end's
 * numbering and are converted before the lookup, because the table is keyed by the optimizer's.
 * The other answers come from the shape of a node, its operands and its parent, or are handed back
 * to the caller's context or query object. Two defaults raise an internal error, since a target
 * must override them before they are used.
 */
#include "core/compiler_core/src/optimizer/GoTargetControl.h"

#include <string>

#include "core/compiler_core/src/ir/BeSegmentNames.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapterQuery.h"
#include "core/compiler_core/src/optimizer/GoMain.h"

namespace {

// The back end's numbering of the operations the defaults look at.
constexpr int kBeConvert = 33, kBeMultiply = 15, kBeDivide = 16, kBeGreaterEqual = 35, kBeEqual = 36,
              kBeNotEqual = 37, kBeConstant = 38, kBeSymbol = 39, kBe42 = 42, kBe47 = 47, kBe48 = 48,
              kBeAddOffset = 56;

bool IsInteger(const quillc::PaType* type) { return type != nullptr && type->Underlying()->AsIntegerType() != nullptr; }

// A type that is null or no data type counts as size 0, so size comparisons need no null check of
// their own.
std::uint64_t SizeOf(const quillc::PaType* type) {
    quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? data->Size() : 0;
}

const GoOperationSupport& Support() { return GoMain::Instance().TargetControlRecord().support; }

// Every segment name a cluster key was given for in this run, the key being the index.
std::vector<std::string>& ClusterSegmentNames() {
    // The list lives as long as the process and only grows. A key is an index into it, so removing
    // or reordering names would change keys already handed out.
    static std::vector<std::string> names;
    return names;
}

int KeyOfSegment(const std::string& name) {
    std::vector<std::string>& names = ClusterSegmentNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int>(i);
    }
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
}

}  // namespace

// Operation 43 sets only the bit-pair flag, 42 sets both flags and every other code sets only the
// general one. Nothing clears a flag again.
void GoOperationSupport::Registered(int operation) {
    if (operation == 43)
        registeredBitPair_ = true;
    else if (operation == 42)
        registeredBitPair_ = registeredOther_ = true;
    else
        registeredOther_ = true;
}

void GoOperationSupport::AddOperationType(int operation, std::uint16_t typeId) {
    std::vector<bool>& bits = types_[operation];
    // The row grows on demand: type id 5 on an empty row makes it 6 entries long, with the new
    // ones unsupported.
    if (bits.size() <= typeId)
        bits.resize(typeId + 1u, false);
    bits[typeId] = true;
    Registered(operation);
}

void GoOperationSupport::SetOperationTypes(int operation, const std::vector<bool>& types) {
    // Replaces the whole row, including types added one by one before. The operation counts as
    // registered even if no bit in the row is set.
    types_[operation] = types;
    Registered(operation);
}

void GoOperationSupport::SetOperationMemories(int operation, const std::vector<bool>& memories) {
    memories_[operation] = memories;
}

// The two tables treat a missing row differently. Without a type row the operation is unsupported,
// while without a memory row it is allowed through every memory.
bool GoOperationSupport::SupportsOperation(int operation, const quillc::PaType* a, const quillc::PaType* b) const {
    const quillc::PaDataType* data = a != nullptr ? a->AsDataType() : nullptr;
    if (data == nullptr)
        return false;
    auto types = types_.find(operation);
    const std::uint16_t id = data->ParstType();
    if (types == types_.end() || id >= types->second.size() || !types->second[id])
        return false;
    auto memories = memories_.find(operation);
    if (memories == memories_.end())
        return true;
    // Once memories are registered, B must be a pointer to a type that carries a memory attribute.
    // A null B, as passed for a node without a first operand, is refused here.
    quillc::PaPointerType* pointer = b != nullptr ? b->Underlying()->AsPointerType() : nullptr;
    quillc::PaType* pointee = pointer != nullptr ? pointer->Ref() : nullptr;
    if (pointee == nullptr || !pointee->HasMemoryAttribute())
        return false;
    const std::uint8_t memory = pointee->MemoryAttribute();
    return memory < memories->second.size() && memories->second[memory];
}

// Leaves `operation` untouched when the key is unknown, so the caller must look at the result
// first.
bool GoOperationSupport::TargetMapping(std::uint32_t key, int& operation) const {
    auto it = targetMap_.find(key);
    if (it == targetMap_.end())
        return false;
    operation = it->second;
    return true;
}

std::int64_t GoTargetControl::IndirectOffsetRange(const quillc::PaType*, std::int64_t) const {
    GoInternalError("GoTargetControl::IndirectOffsetRange",
                    "Must override this if enabling eitherCSE Pointer ranges or static clustering.");
    return 0;
}

// Constant variables are the ones the constseg pragma can place, no-init variables the ones
// the dataseg pragma can: the two placement questions ask exactly that.
int GoTargetControl::ClusterKey(quillc::PaSymbol* symbol, const BeSegmentPragma* pragma) const {
    constexpr const char* kModule = "GoTargetControl::ClusterKey";
    constexpr int kConstantKey = -1, kNoInitKey = -2, kOtherKey = -3;
    if (symbol == nullptr || !symbol->IsDefinition()) {
        GoInternalError(kModule, "Symbol not defined");
        return kOtherKey;
    }
    quillc::PaVariableSymbol* variable = symbol->AsVariableSymbol();
    if (variable == nullptr) {
        GoInternalError(kModule, "Non variable symbol");
        return kOtherKey;
    }
    if (variable->Type() == nullptr || variable->Type()->AsDataType() == nullptr) {
        GoInternalError(kModule, "No data type");
        return kOtherKey;
    }
    std::optional<std::string> name;
    int fallback = kOtherKey;
    // Constness is tested first, so a constant variable that also has the no-init attribute is
    // placed as a constant.
    if (variable->IsConstant()) {
        fallback = kConstantKey;
        if (segmentNames_ != nullptr)
            name = segmentNames_->ConstSegmentName(*variable, pragma);
    } else if (variable->HasAttributeNoInit()) {
        fallback = kNoInitKey;
        if (segmentNames_ != nullptr)
            name = segmentNames_->DataSegmentName(*variable, pragma);
    } else {
        return kOtherKey;
    }
    // Named segments give keys from 0 upwards, so they cannot collide with the negative fallbacks.
    // Without segment names set, or without a name for this variable, the fallback stays.
    return name ? KeyOfSegment(*name) : fallback;
}

bool GoTargetControl::IsPositiveCount(const void* value, const GoValueCounter& counter) const {
    return counter.CountOf(value) > 0;
}

bool GoTargetControl::IsPositiveCountB(const void* value, const GoValueCounter& counter) const {
    return counter.CountOf(value) > 0;
}

bool GoTargetControl::IsCseCandidate(const GoCvmAdapter& node, int, const GoCseContext& context) const {
    GoCvmAdapter first, second;
    switch (node.Operation()) {
    case kBeConstant:
        return false;
    case kBeSymbol:
        return context.Decide(node);
    case kBe47:
        node.Op1(first);
        // Operation 47 directly on a 42 is never a candidate, directly on a symbol it is left to
        // the context, and on anything else it is accepted.
        if (first.Operation() == kBe42)
            return false;
        return first.Operation() != kBeSymbol || context.Decide(node);
    case kBeAddOffset: {
        node.Op1(first);
        node.Op2(second);
        const bool constantOffset = second.Operation() == kBeConstant;
        if ((first.Operation() == kBeSymbol || first.Operation() == kBe42) && constantOffset)
            return false;
        if ((first.Operation() != kBe47 && first.Operation() != kBeAddOffset) || !constantOffset)
            return true;
        // This test must come before the range is asked for, because the base IndirectOffsetRange
        // raises an internal error.
        if (!context.PointerRangesEnabled())
            return true;
        const std::int64_t range = IndirectOffsetRange(node.Type(), context.PointerRange());
        // The second operand is known to be a constant here, which is what makes AsConst usable
        // without a check.
        const SsValue& offset = second.Node()->AsConst()->Constant();
        SsWord low = 0, high = 0;
        offset.ToValue(&low, 0);
        offset.ToValue(&high, 1);
        // Joins the two 32-bit words of the offset. With a range of 127, an offset of 8 is within
        // reach and left to the context, while 200 or a negative offset makes the address a
        // candidate at once.
        const std::int64_t value = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
        if (!offset.IsNegative() && value <= range)
            return context.Decide(node);
        return true;
    }
    default:
        return true;
    }
}

bool GoTargetControl::SupportsCountingLoop(const GoCvmAdapter& counter, int operation, std::int64_t step,
                                           std::int64_t offset) const {
    const quillc::PaType* type = counter.Type();
    if (type == nullptr)
        return false;
    GoCvmAdapter parent;
    // The answer depends on how the parent uses the counter, so a node without a parent expression
    // is refused before Parent is called.
    if (counter.Node()->AsExpr() == nullptr || counter.Node()->AsExpr()->Parent() == nullptr)
        return false;
    counter.Parent(parent);
    if (type->Underlying()->AsPointerType() != nullptr) {
        if (parent.Operation() == kBeAddOffset) {
            GoCvmAdapter constant;
            parent.Op2(constant);
            if (constant.Operation() == kBeConstant) {
                // A constant added to the pointer must equal the offset the caller gave. The walk
                // then moves one level up, to the operation that uses the sum.
                if (static_cast<std::int32_t>(constant.Constant(0)) != offset)
                    return false;
                if (parent.Node()->AsExpr() == nullptr || parent.Node()->AsExpr()->Parent() == nullptr)
                    return false;
                GoCvmAdapter further;
                parent.Parent(further);
                parent = further;
            }
        }
        if (parent.Operation() != kBe47 && parent.Operation() != kBe48)
            return false;
        const quillc::PaType* accessed = parent.Type();
        if (accessed == nullptr || accessed->AsScalarType() == nullptr)
            return false;
        const auto size = static_cast<std::int64_t>(SizeOf(accessed));
        // The step must be exactly one accessed element in either direction: for a 4-byte access,
        // 4 or -4.
        return (size == step || size == -step) && SupportsNodeOperation(operation, counter);
    }
    const quillc::PaIntegerType* integer = type->Underlying()->AsIntegerType();
    if (integer == nullptr)
        return false;
    GoCvmAdapter bound;
    if (!parent.HasOp2())
        return false;
    parent.Op2(bound);
    const bool isConstant = bound.Operation() == kBeConstant;
    // For an integer counter the parent must be a test against the loop's end: at least 1, or
    // equal or not equal to 0.
    const bool countsToOne = parent.Operation() == kBeGreaterEqual && isConstant && bound.Constant(0) == 1;
    const bool countsToZero = (parent.Operation() == kBeEqual || parent.Operation() == kBeNotEqual) && isConstant &&
                              bound.Constant(0) == 0;
    if ((!countsToOne && !countsToZero) || !SupportsNodeOperation(operation, counter))
        return false;
    if (step == -1)
        return true;
    if (integer->IsSigned())
        return false;
    const auto width = static_cast<unsigned>(integer->BitCount());
    // An unsigned counter may have its step of -1 written as the all-ones value of its width,
    // 65535 for 16 bits. From 32 bits on this is -1, which was accepted above, so other steps are
    // refused.
    const std::int64_t allOnes = width >= 32 ? -1 : static_cast<std::int64_t>((1ull << width) - 1);
    return step == allOnes;
}

bool GoTargetControl::IsNontrivial(const GoCvmAdapter& node) const {
    GoCvmAdapter first;
    switch (node.Operation()) {
    case kBeConvert:
        node.Op1(first);
        // An integer conversion to the same or a smaller size is trivial, such as 4 bytes to 2.
        // Widening, or a conversion involving a non-integer type, is not.
        return !(IsInteger(node.Type()) && IsInteger(first.Type()) && SizeOf(first.Type()) >= SizeOf(node.Type()));
    case kBeConstant:
    case kBeSymbol:
    case kBe42:
        return false;
    case kBe47:
        node.Op1(first);
        return first.Operation() != kBe42 && first.Operation() != kBeSymbol;
    case kBeAddOffset: {
        GoCvmAdapter second;
        node.Op2(second);
        if (second.Operation() != kBeConstant)
            return true;
        // Both words of the constant must be zero for the addition to count as adding nothing. A
        // nonzero constant is still trivial when added directly to a symbol.
        if (second.Constant(0) == 0 && second.Constant(1) == 0)
            return false;
        node.Op1(first);
        return first.Operation() != kBeSymbol;
    }
    default:
        return true;
    }
}

bool GoTargetControl::ExpandBooleanValue(const GoCvmAdapter& node, const GoCvmAdapterQuery& query) const {
    return query.MaxShiftCount(node) > 0;
}

bool GoTargetControl::SplitAndOrTest(const GoCvmAdapter& node, const GoCvmAdapterQuery& query) const {
    return query.MaxShiftCount(node) > 0;
}

bool GoTargetControl::CanAutoIncrement(const GoCvmAdapter& use, int operation, std::int64_t amount,
                                       std::int64_t displacement, quillc::PaFunctionSymbol*) const {
    // The amount takes the place of the loop step and the displacement that of the pointer offset.
    // The function is not looked at.
    return SupportsCountingLoop(use, operation, amount, displacement);
}

bool GoTargetControl::HasOtherOperations() const { return Support().RegisteredOther(); }
bool GoTargetControl::HasBitPairOperations() const { return Support().RegisteredBitPair(); }

bool GoTargetControl::SupportsNodeOperation(int operation, const GoCvmAdapter& node) const {
    GoCvmAdapter first;
    if (node.HasOp1())
        node.Op1(first);
    // Without a first operand the memory type is passed as null, so the operation passes only if
    // no memories are registered for it.
    return Support().SupportsOperation(GoOperationFromBe(operation), node.Type(),
                                       first.Node() != nullptr ? first.Type() : nullptr);
}

bool GoTargetControl::SupportsTypeOperation(int operation, std::uint32_t, const quillc::PaType* a,
                                            const quillc::PaType* b) const {
    return Support().SupportsOperation(GoOperationFromBe(operation), a, b);
}

bool GoTargetControl::AcceptsBitOperation(int operation, int, const GoCvmAdapter&, const quillc::PaType* field,
                                          const quillc::PaType*, const GoCvmAdapter& address) const {
    // Only the field's type and the address's type decide; the width, the candidate and the word
    // type are left for an override to use.
    return SupportsTypeOperation(operation, 0, field, address.Type());
}

bool GoTargetControl::IsPassSixEnabled() const { return GoMain::Instance().TargetControlRecord().switches[6] != 0; }

bool GoTargetControl::CanUseShift(const GoCvmAdapter& node) const {
    const quillc::PaType* type = node.Type();
    if (!IsInteger(type))
        return false;
    if (node.Operation() == kBeMultiply)
        return true;
    // Signed division is excluded because it rounds towards zero while an arithmetic shift rounds
    // down: -3 / 2 is -1, but -3 shifted right by one is -2.
    return node.Operation() == kBeDivide && !type->Underlying()->AsIntegerType()->IsSigned();
}

bool GoTargetControl::IsWideEnough(const GoCvmAdapter& a, const GoCvmAdapter& b, const quillc::PaType* type) const {
    // Two constants pass whatever their size, unless the first is boolean. Otherwise only `a` is
    // measured: it must be a scalar at least as large as `type`.
    if (a.Operation() == kBeConstant && b.Operation() == kBeConstant && !PaIsBoolType(a.Type()))
        return true;
    const quillc::PaType* t = a.Type();
    return t != nullptr && t->AsScalarType() != nullptr && SizeOf(t) >= SizeOf(type);
}

std::uint8_t GoTargetControl::MemoryForConstants() const {
    GoInternalError("GoTargetControl::MemoryForConstants", "Must override this function!");
    return 0;
}
