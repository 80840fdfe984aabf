/*
 * Walks the blocks of a function and swaps two kinds of library call for cheaper expressions:
 * strlen of a constant array becomes an integer constant, and a memcpy or memmove of one scalar
 * becomes a load and a store. Run visits the statements, FoldCall picks out the call and checks
 * who is called, and the two fold routines match the argument trees and give up at the first shape
 * they do not recognise. A fold replaces an expression below its statement and deletes the old
 * call, so nothing may hold on to the call afterwards. GetLength reads the string out of an
 * initializer, and AlignedTo proves the alignment a scalar access needs.
 */
#include "core/compiler_core/src/optimizer/GoIntrinsicFolder.h"

#include <cstring>
#include <vector>

#include "core/compiler_core/src/ir/PaInitializerBasicType.h"
#include "core/compiler_core/src/ir/PaInitializerEDG.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"

namespace {

using C = GoCvmConstants;

// Accepts an initializer of exactly one narrow string of 8-bit characters. What the walk pads
// after the string (the rest of a longer array) changes nothing: the length ends at the
// string's NUL or at its end.
class GetLength final : public quillc::PaInitializerBasicType {
public:
    void Begin() override {}
    bool End() override { return valid_; }
    void Zero(std::uint64_t) override { Filler(); }
    void Skip(std::uint64_t) override { Filler(); }
    void String(std::uint64_t length, const char* characters, std::uint16_t characterBits) override {
        // A second string would make the object more than one string, and a missing character
        // pointer leaves nothing to count, so both reject the initializer.
        if (seen_ || characterBits != 8 || characters == nullptr) {
            valid_ = false;
            return;
        }
        seen_ = true;
        // The count stops at the first NUL even when more characters follow: "ab\0cd" gives 2.
        length_ = 0;
        while (length_ < length && characters[length_] != '\0') ++length_;
    }
    void WideString(std::uint64_t, const char*, std::uint16_t, std::uint16_t) override { valid_ = false; }
    void AddressAsInteger(const quillc::PaType&, int, const quillc::PaSymbol*, const SsValue&) override {
        valid_ = false;
    }
    void Integer(const quillc::PaType&, const SsValue&) override { valid_ = false; }
    void Float(const quillc::PaType&, const SsValue&) override { valid_ = false; }
    void FixedPoint(const quillc::PaType&, const SsValue&) override { valid_ = false; }
    void Address(const quillc::PaType&, int, const quillc::PaSymbol*, const SsValue&) override { valid_ = false; }
    void IntegerAsPointer(const quillc::PaType&, const SsValue&) override { valid_ = false; }

    // An initializer that reported no string at all is refused too, so that it yields -1 rather
    // than a length of 0.
    bool Valid() const { return valid_ && seen_; }
    std::int64_t Length() const { return static_cast<std::int64_t>(length_); }

private:
    // Zeros or padding before the string would be characters the count does not see.
    void Filler() {
        // After the string the filler is harmless, since the length is already fixed by then.
        if (!seen_) valid_ = false;
    }

    std::uint64_t length_ = 0;
    bool seen_ = false;
    // Goes from true to false and never back: one foreign element condemns the whole initializer,
    // whatever follows it.
    bool valid_ = true;
};

// The operand of a conversion between pointer types (a pointer keeps its value when only its
// target's qualifiers or memory change), else the expression itself.
GoExprCvm* WithoutPointerConversions(GoExprCvm* expression) {
    // Both sides must be pointers, so the walk stops at a conversion whose operand is an array or
    // an integer. FoldStringLength takes off that array step itself.
    while (expression != nullptr && expression->Operation() == C::kConvert && expression->Op1() != nullptr &&
           expression->Type() != nullptr && expression->Type()->AsPointerType() != nullptr &&
           expression->Op1()->Type() != nullptr && expression->Op1()->Type()->AsPointerType() != nullptr)
        expression = expression->Op1();
    return expression;
}

// The parameters of memcpy are void pointers, so an argument usually arrives converted. The
// pointer below that conversion still names the scalar type that CopyAsScalar has to compare.
GoExprCvm* WithoutOneConversion(GoExprCvm* expression) {
    return expression != nullptr && expression->Operation() == C::kConvert && expression->Op1() != nullptr
               ? expression->Op1()
               : expression;
}

// Null when the expression is missing, is no pointer, or points to something other than data, such
// as a function. Callers take null as a reason not to fold.
quillc::PaDataType* PointedTo(GoExprCvm* pointer) {
    quillc::PaPointerType* type =
        pointer != nullptr && pointer->Type() != nullptr ? pointer->Type()->AsPointerType() : nullptr;
    quillc::PaType* target = type != nullptr ? type->Ref() : nullptr;
    return target != nullptr ? target->AsDataType() : nullptr;
}

// Flattens the chain of argument cells in list order. When the chain ends in an unexpected node,
// `wellFormed` is false and the values gathered so far must not be used.
std::vector<GoExprCvm*> Arguments(GoCallCvm* call, bool& wellFormed) {
    std::vector<GoExprCvm*> values;
    GoExprCvm* cell = call->Op2();
    // A cell holds its value first and the rest of the list second.
    for (; cell != nullptr && cell->Operation() == C::kArgument; cell = cell->Op2()) values.push_back(cell->Op1());
    // The list ends in an empty-list leaf, or just ends.
    wellFormed = cell == nullptr || cell->Operation() == C::kEmptyList;
    return values;
}

}  // namespace

std::int64_t GoIntrinsicFolder::StringLength(quillc::PaInitializer& initializer) {
    GetLength visitor;
    initializer.TraverseBasicTypes(visitor);
    return visitor.Valid() ? visitor.Length() : -1;
}

// Without a flow graph or dominator tree nothing is done. Blocks outside the tree are not visited;
// the order of the others does not matter, because each fold looks at a single statement.
bool GoIntrinsicFolder::Run(GoFunctionOptimizer& function) {
    GoCtrlFlow* flow = function.Flow();
    if (flow == nullptr || flow->DominatorTree() == nullptr) return false;
    GoIntrinsicFolder folder(function);
    bool changed = false;
    for (GoBlockTree* node = flow->DominatorTree()->FirstLeaf(); node != nullptr; node = node->NextPostOrder()) {
        auto* block = static_cast<GoBasicBlock*>(node->Item());
        GoCvmList& list = block->Statements();
        // FoldCall changes what hangs below the root and leaves the root itself in the list, so
        // stepping on from it stays valid.
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head()))
            changed |= folder.FoldCall(root);
    }
    if (changed) function.MarkFlowStale();
    return changed;
}

// Two shapes are recognised: a call that is the whole statement, and a call that is directly the
// stored value, as in `n = strlen(s)`. In `n = strlen(s) + 1` the stored value is an addition, so
// that call stays.
bool GoIntrinsicFolder::FoldCall(GoRootCvm* root) {
    GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
    GoExprCvm* expression = statement != nullptr ? statement->Expression() : nullptr;
    if (expression == nullptr) return false;
    const bool whole = expression->AsCall(C::kCall) != nullptr;
    GoCallCvm* call = whole ? expression->AsCall(C::kCall)
                      : expression->Operation() == C::kStore && expression->Op2() != nullptr
                          ? expression->Op2()->AsCall(C::kCall)
                          : nullptr;
    GoSymbolCvm* callee = call != nullptr && call->Op1() != nullptr ? call->Op1()->AsSymbol() : nullptr;
    quillc::PaFunctionSymbol* function =
        callee != nullptr && callee->Symbol() != nullptr ? callee->Symbol()->AsFunctionSymbol() : nullptr;
    // A function of the unit's own with internal linkage is the program's, whatever its name.
    if (function == nullptr || callee->Symbol()->IsStatic()) return false;
    const std::string name = callee->Symbol()->Name();
    if (name == "strlen") return FoldStringLength(call);
    // memcpy and memmove return the destination pointer, which the replacing store does not
    // supply. They are therefore folded only where the result is dropped.
    if ((name == "memcpy" || name == "memmove") && whole) return CopyAsScalar(call);
    return false;
}

// Follows the argument down to the variable it names. For `const char text[] = "abc"` at file
// scope, strlen(text) is a conversion of a load of the symbol; the conversion and the load are
// peeled off, the initializer is read, and the call becomes 3.
bool GoIntrinsicFolder::FoldStringLength(GoCallCvm* call) {
    bool wellFormed = false;
    std::vector<GoExprCvm*> arguments = Arguments(call, wellFormed);
    // The constant takes the type of the call, so that type has to be an integer.
    if (!wellFormed || arguments.size() != 1 || call->Type() == nullptr || call->Type()->AsIntegerType() == nullptr)
        return false;
    // An array's address is the load of the whole array converted to a pointer.
    GoExprCvm* value = WithoutPointerConversions(arguments[0]);
    if (value != nullptr && value->Operation() == C::kConvert) value = value->Op1();
    // The load must be of a whole array. A pointer variable loads a pointer and `text + 1` is an
    // offset, so neither passes.
    if (value != nullptr && value->Operation() == C::kLoad && value->Type() != nullptr &&
        value->Type()->AsArrayType() != nullptr)
        value = value->Op1();
    else
        return false;
    GoVarAddrCvm* address = value != nullptr ? value->AsVarAddr(C::kSymbol) : nullptr;
    quillc::PaVariableSymbol* variable = address != nullptr && address->Variable()->Symbol() != nullptr
                                             ? address->Variable()->Symbol()->AsVariableSymbol()
                                             : nullptr;
    // Only an object that cannot change: constant, not volatile and at no fixed address.
    if (variable == nullptr || !variable->HasStaticStorage() || variable->IsLocated() || !variable->HasInitializer())
        return false;
    quillc::PaType* type = variable->Type();
    quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    quillc::PaArrayType* array = type != nullptr ? type->AsArrayType() : nullptr;
    quillc::PaDataType* element =
        array != nullptr && array->Element() != nullptr ? array->Element()->AsDataType() : nullptr;
    // For `const char text[]` the qualifier may sit on the element type rather than on the
    // variable, so both places are asked, for const and for volatile alike.
    const bool constant = variable->IsConstant() || (element != nullptr && element->IsConst());
    const bool isVolatile = (data != nullptr && data->IsVolatile()) || (element != nullptr && element->IsVolatile());
    if (!constant || isVolatile) return false;
    quillc::PaInitializer* initializer = variable->Initializer();
    const std::int64_t length = initializer != nullptr ? StringLength(*initializer) : -1;
    if (length < 0) return false;
    GoConstCvm* constant32 = GoMakerBase::MakeInt(static_cast<std::uint32_t>(length), call->Type());
    // The replaced call is deleted here, and `call` is dangling from this point on.
    delete call->ReplaceBy(constant32);
    return true;
}

// Turns memcpy(&f, &i, 4), with a float f and an int i of equal size and alignment, into one load
// from the address of i and one store to f. The value is loaded whole before it is stored, so
// overlapping operands of a memmove come out right.
bool GoIntrinsicFolder::CopyAsScalar(GoCallCvm* call) {
    bool wellFormed = false;
    std::vector<GoExprCvm*> arguments = Arguments(call, wellFormed);
    if (!wellFormed || arguments.size() != 3) return false;
    GoExprCvm* destination = WithoutOneConversion(arguments[0]);
    GoExprCvm* source = WithoutOneConversion(arguments[1]);
    GoConstCvm* size = arguments[2] != nullptr ? arguments[2]->AsConst() : nullptr;
    if (size == nullptr) return false;
    // Only sizes that one scalar can have go on; a copy of 3 or 16 bytes stays a call.
    const std::uint64_t n = size->Value();
    if (n != 1 && n != 2 && n != 4 && n != 8) return false;
    quillc::PaDataType* to = PointedTo(destination);
    quillc::PaDataType* from = PointedTo(source);
    // Both sides one scalar of the size; a volatile one is left to the library's byte order.
    if (to == nullptr || from == nullptr || to->AsScalarType() == nullptr || from->AsScalarType() == nullptr ||
        to->Size() != n || from->Size() != n || to->Alignment() != from->Alignment() || to->IsVolatile() ||
        from->IsVolatile())
        return false;
    // The pointee types only claim an alignment, which a cast can overstate, so both addresses are
    // traced to where they come from. One alignment serves for both, since the two were just found
    // equal.
    if (!AlignedTo(destination, to->Alignment()) || !AlignedTo(source, to->Alignment())) return false;
    GoSimpleMaker& maker = function_.Maker();
    // The load has the destination's type although it reads the source, so the bits move unchanged
    // and no int to float conversion takes place. The addresses are built anew through the maker,
    // because the originals hang below the call that is deleted at the end.
    auto* load = GoMakerBase::MakeLoad(to, static_cast<GoExprCvm*>(source->Accept(maker)), nullptr);
    quillc::PaType* stored = to->HasMemoryAttribute() ? to->WithoutMemoryAttribute() : to;
    auto* store = GoMakerBase::MakeStore(stored, static_cast<GoExprCvm*>(destination->Accept(maker)), load, nullptr);
    delete call->ReplaceBy(store);
    return true;
}

// Walks from the outermost operation of an address down to the variable, and demands that each
// step keep the alignment. For alignment 4, `base + i * 8 + 12` passes if `base` is a variable
// aligned to 4, as 12 and 8 are multiples of 4; with + 6 it fails at once.
bool GoIntrinsicFolder::AlignedTo(GoExprCvm* address, std::uint64_t alignment) {
    if (alignment == 0) return false;
    while (address != nullptr) {
        switch (address->Operation()) {
        case C::kAddOffset: {
            GoExprCvm* offset = address->Op2();
            // The offset is read as a signed 32-bit number, so a negative one such as -4 is judged
            // by its real value.
            if (GoConstCvm* constant = offset != nullptr ? offset->AsConst() : nullptr) {
                if (std::int64_t{static_cast<std::int32_t>(constant->Value())} % static_cast<std::int64_t>(alignment) !=
                    0)
                    return false;
            } else if (offset != nullptr &&
                       (offset->Operation() == C::kMultiply || offset->Operation() == C::kShiftLeft) &&
                       offset->Op2() != nullptr && offset->Op2()->AsConst() != nullptr) {
                // The index is unknown, so the step alone must be a multiple of the alignment: a
                // shift by 3 is a step of 8. The constant is looked for in the second operand
                // only.
                const std::int64_t factor = static_cast<std::int32_t>(offset->Op2()->AsConst()->Value());
                // Keeps the shift below defined and its result positive in 64 bits.
                if (offset->Operation() == C::kShiftLeft && (factor < 0 || factor > 62)) return false;
                const std::int64_t step = offset->Operation() == C::kMultiply ? factor : std::int64_t{1} << factor;
                if (step % static_cast<std::int64_t>(alignment) != 0) return false;
            } else {
                return false;
            }
            address = address->Op1();
            break;
        }
        case C::kConvert: {
            // The pointer before the conversion must already promise the alignment, so a cast from
            // a char pointer fails for alignment 4. The walk then goes on below it.
            quillc::PaDataType* target = PointedTo(address->Op1());
            if (target == nullptr || target->Alignment() % alignment != 0) return false;
            address = address->Op1();
            break;
        }
        case C::kAutoAddress:
        case C::kSymbol: {
            // Reaching a variable is the only way to a true result, and then only if its own
            // alignment suffices.
            if (address->AsVarAddr() == nullptr) return false;
            quillc::PaDataType* target = PointedTo(address);
            return target != nullptr && target->Alignment() % alignment == 0;
        }
        // Anything else, such as a pointer loaded from memory, says nothing about where it points,
        // so the call is kept.
        default: return false;
        }
    }
    return false;
}
