/*
 * Turns the translation's requests for expressions, statements and blocks into the optimizer's
 * nodes and lists of roots, and ties them to debug statements. An expression fragment carries its
 * node and the call points created below it, which wait until a statement takes them. Statement
 * sequences chain roots in execution order, and the control-flow methods join them with labels and
 * jumps. Building on a fragment uses up its node: a load or bit-field read on the left of an
 * assignment is taken apart and deleted. The constructor starts the function's sequence with the
 * entry, and FinishFunction adds the body and a closing return.
 */
#include "core/compiler_core/src/irgen/GoBuilder.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/ir/DiCallPoint.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/ir/GoScope.h"
#include "core/compiler_core/src/irgen/GoModuleBuilder.h"
#include "core/compiler_core/src/ir/PaInlineAsmStatementInfo.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"

using quillc::PaType;

namespace {

using C = GoCvmConstants;

// The translation's binary operation numbers: the optimizer's operation, its bit-field form
// (-1 for none) and the group that decides how the operands are treated.
enum class Group { Arithmetic, Assignment, PlainStore, Ordering, Equality, Logical, PointerArithmetic,
                   PointerAssignment, PointerDifference, Subscript };
struct BinaryEntry {
    int operation;
    int bitOperation;
    Group group;
};
// The row's position is the operation number, so rows cannot be reordered or inserted without
// changing the numbers that BuildBinary tests directly, such as 9 and 21 to 24. Number 13, for
// example, is operation 18, or 62 when its left side is a bit-field. The last two rows have no
// operation of their own, because their groups are built from other rows.
constexpr BinaryEntry kBinary[38] = {
    {0, -1, Group::Arithmetic},                       // 0: not a number
    {13, -1, Group::Arithmetic},  {14, -1, Group::Arithmetic}, {15, -1, Group::Arithmetic},
    {16, -1, Group::Arithmetic},  {17, -1, Group::Arithmetic}, {29, -1, Group::Arithmetic},
    {27, -1, Group::Arithmetic},  {28, -1, Group::Arithmetic}, {49, 42, Group::Assignment},
    {49, -1, Group::PlainStore},  {35, -1, Group::Ordering},   {34, -1, Group::Ordering},
    {18, 62, Group::Assignment},  {19, 63, Group::Assignment}, {20, 64, Group::Assignment},
    {21, 65, Group::Assignment},  {22, 66, Group::Assignment}, {32, 71, Group::Assignment},
    {30, 69, Group::Assignment},  {31, 70, Group::Assignment}, {24, -1, Group::Arithmetic},
    {23, -1, Group::Arithmetic},  {26, 68, Group::Assignment}, {25, 67, Group::Assignment},
    {38, -1, Group::Equality},    {39, -1, Group::Equality},   {37, -1, Group::Ordering},
    {36, -1, Group::Ordering},    {77, -1, Group::Logical},    {78, -1, Group::Logical},
    {72, -1, Group::Arithmetic},  {56, -1, Group::PointerArithmetic}, {57, -1, Group::PointerArithmetic},
    {54, -1, Group::PointerAssignment}, {55, -1, Group::PointerAssignment}, {0, -1, Group::PointerDifference},
    {0, -1, Group::Subscript},
};

// The translation's unary numbers 2 to 9: the operation and its bit-field form.
constexpr int kUnary[10][2] = {{-1, -1}, {-1, -1}, {11, -1}, {48, -1}, {12, -1}, {79, -1},
                               {52, 60}, {50, 58}, {53, 61}, {51, 59}};

// A mismatch between the translation and the builder: an internal error of the compiler.
GoBuiltExpr Unknown(const char* module, const char* text) {
    // The empty fragment returned here lets callers go on: the builders that test IsEmpty pass it
    // along or skip the statement.
    MsConsole::Instance().InternalError(module, text);
    return {};
}

// The new node inherits the call points waiting in its operand. Without the merge those calls
// would not be tied to a statement.
GoBuiltExpr With(GoExprCvm* node, const GoBuiltExpr& a) {
    GoBuiltExpr result(node);
    result.Merge(a);
    return result;
}

GoBuiltExpr With(GoExprCvm* node, const GoBuiltExpr& a, const GoBuiltExpr& b) {
    // Merge puts the other fragment's points in front, so the points of b end up before those of
    // a.
    GoBuiltExpr result = With(node, a);
    result.Merge(b);
    return result;
}

std::uint64_t SizeOfPointee(PaType* pointerType) {
    // The cast is made on the type as given, so callers pass the underlying type. A non-pointer, a
    // pointee that is not a data type and a pointee of size 0 all give 1, which Scaled treats as
    // nothing to scale.
    quillc::PaPointerType* pointer = pointerType != nullptr ? pointerType->AsPointerType() : nullptr;
    PaType* pointee = pointer != nullptr ? pointer->Ref() : nullptr;
    quillc::PaDataType* data = pointee != nullptr ? pointee->AsDataType() : nullptr;
    return data != nullptr && data->Size() != 0 ? data->Size() : 1;
}

PaType* WithDefaultMemory(PaType* type) {
    if (type == nullptr || type->HasMemoryAttribute() || type->AsDataType() == nullptr)
        return type;
    // The value 255 means that there is no default memory to apply, and the type is returned
    // unchanged.
    const std::uint8_t memory = quillc::PaDefaultDataMemory();
    return memory != 255 ? type->WithMemoryAttribute(memory) : type;
}

}  // namespace

// Prefers the index type the pointer itself names and otherwise searches for a signed integer as
// wide as the pointer, or the next narrower one that exists. The result is null only for a type
// that is not a pointer, or when no such integer can be had at all.
quillc::PaIntegerType* GoIndexTypeOf(PaType* pointerType) {
    quillc::PaPointerType* pointer = pointerType != nullptr ? pointerType->Underlying()->AsPointerType() : nullptr;
    if (pointer == nullptr)
        return nullptr;
    if (quillc::PaIntegerType* index = pointer->Index())
        return index;
    for (std::uint64_t size = pointer->Size(); size > 0; --size) {
        // The lookup may answer with a wider type when no integer has exactly this size, hence the
        // comparison below. For an 8-byte pointer the sizes 8, 7, 6 and so on are tried until one
        // matches exactly.
        if (quillc::PaIntegerType* integer = quillc::PaIntegerType::SmallestSignedOfSize(size))
            if (integer->Size() == size)
                return integer;
    }
    return quillc::PaIntegerType::SmallestSignedOfSize(1);
}

// ---- Fragments -------------------------------------------------------------------------------

void GoBuiltExpr::Merge(const GoBuiltExpr& other) { pending_.insert(pending_.begin(), other.pending_.begin(), other.pending_.end()); }

void GoBuiltArgs::AddArgument(const GoBuiltExpr& argument) {
    // Slots are filled from the back and fill_ is the number still free: with three slots, the
    // arguments go to slots 2, 1 and 0. An argument beyond the last free slot is dropped together
    // with its call points.
    if (fill_ == 0)
        return;
    nodes_[--fill_] = argument.Node();
    pending_.Merge(argument);
}

PaType* GoBuiltArgs::ArgumentType(std::size_t i) const {
    // Mirrors the filling order, so argument 0 of three is read from slot 2. The index is not
    // checked and must be below the number of slots.
    GoExprCvm* node = nodes_[nodes_.size() - i - 1];
    return node != nullptr ? node->Type() : nullptr;
}

GoBuiltExpr GoBuiltArgs::BuildArgumentList() const {
    GoExprCvm* list = new GoExprLeafConcreteCvm(C::kEmptyList, nullptr);
    // Each argument is put in front of the list built so far. With a added before b, slot 0 holds
    // b and slot 1 holds a, so the finished list reads a, b, empty. Slots that were not filled are
    // skipped.
    for (GoExprCvm* argument : nodes_) {
        if (argument != nullptr)
            list = new GoExprConcreteCvm(C::kArgument, argument->Type(), argument, list);
    }
    GoBuiltExpr result(list);
    result.Merge(pending_);
    return result;
}

void GoStatementSeq::AppendRoot(GoRootCvm* root) {
    if (root == nullptr)
        return;
    // head_ remains the first root. What follows is linked before it, which in a ring of roots is
    // the end, and that also works for the whole chain of another sequence.
    if (head_ == nullptr)
        head_ = root;
    else
        head_->LinkBefore(root);
}

void GoStatementSeq::AttachPending(const GoCallPointList& points) {
    // Points go to the last statement this sequence has. Without one they keep waiting, until the
    // sequence is appended to one that has statements.
    for (DiCallPoint* point : points) {
        if (!statements_.empty())
            point->SetStatement(statements_.back());
        else
            pending_.push_back(point);
    }
}

void GoStatementSeq::AppendSequence(const GoStatementSeq& other) {
    // The roots are linked in, not copied, so the other sequence still points at roots that are
    // now part of this one and must not be appended a second time.
    AppendRoot(other.head_);
    // Must come before the pending points are attached, so that those points find the last of the
    // newly added statements.
    statements_.insert(statements_.end(), other.statements_.begin(), other.statements_.end());
    AttachPending(other.pending_);
}

void GoStatementSeq::AppendSequence(GoStatementSeq&& other) {
    AppendRoot(other.head_);
    // The moved-from sequence gives up its head, since its roots now belong to this chain.
    other.head_ = nullptr;
    if (statements_.empty())
        statements_.swap(other.statements_);
    else
        statements_.insert(statements_.end(), other.statements_.begin(), other.statements_.end());
    AttachPending(other.pending_);
}

void GoBlockSeq::DeclareSymbol(quillc::PaSymbol* symbol) {
    // The block and the scope are separate and either may be missing, as InnerBlock shows for a
    // parent without them. The symbol is entered in whichever exists.
    if (block_ != nullptr)
        block_->AddSymbol(symbol);
    if (scope_ != nullptr)
        scope_->Register(symbol);
}

void GoBlockSeq::DeclareType(PaType* type) {
    if (block_ != nullptr)
        block_->AddType(type);
}

void GoBlockSeq::DeclareFunctionSymbol(quillc::PaSymbol* symbol) {
    // Only a function's outermost block lists function symbols. Inside an inner block the symbol
    // is entered in the scope alone.
    if (block_ != nullptr && block_->AsFunctionBlock() != nullptr)
        block_->AsFunctionBlock()->AddFunctionSymbol(symbol);
    if (scope_ != nullptr)
        scope_->Register(symbol);
}

void GoBlockSeq::AppendBlock(const GoStatementSeq& child) {
    if (child.IsEmpty())
        return;
    // The child is const, so this picks the overload that leaves its statement list in place, and
    // the loop below can still read it.
    AppendSequence(child);
    if (block_ != nullptr) {
        for (DiStatement* statement : child.Statements())
            block_->AddStatement(statement);
    }
}

// ---- The builder -----------------------------------------------------------------------------

GoBuilder::GoBuilder(quillc::PaFunctionSymbol* function, const DiSourceRange& range, GoModuleBuilder& module)
    : function_(function), module_(module), maker_(std::make_unique<GoSimpleMaker>(function)) {
    funcBegin_ = new DiFuncBeginStatement(range, function->Name());
    DiKeepStep(funcBegin_);
    entry_ = maker_->MakeEnter(0);
    // The entry root has to be the first in the sequence, followed by the sync root that marks the
    // begin statement. The statement is not put in a block yet, because the function block becomes
    // known only in FinishFunction.
    sequence_.AppendRoot(entry_);
    sequence_.AppendRoot(new GoSyncConcreteCvm(funcBegin_, nullptr));
    sequence_.AddStatement(funcBegin_);
}

GoBuilder::~GoBuilder() = default;

GoBuiltExpr GoBuilder::BuildConstant(const SsValue& value, PaType* type) { return GoBuiltExpr(new GoConstCvm(value, type)); }

GoBuiltExpr GoBuilder::BuildIntConstant(std::int64_t value, PaType* type) {
    return GoBuiltExpr(GoMakerBase::MakeInt(value, type));
}

GoBuiltExpr GoBuilder::BuildVarAddress(quillc::PaSymbol* symbol, PaType* pointerType) {
    quillc::PaDataSymbol* data = symbol != nullptr ? symbol->AsDataSymbol() : nullptr;
    // Automatic variables get an address operation of their own. Other symbols, a null one
    // included, go through kSymbol, and a null node from the maker is reported as an internal
    // error.
    const int operation = data != nullptr && data->IsAutomatic() ? C::kAutoAddress : C::kSymbol;
    GoVarAddrCvm* node = maker_->MakeVarAddr(operation, symbol, pointerType);
    if (node == nullptr)
        return Unknown("GoBuilder - BuildVarAddress", "Not a variable");
    return GoBuiltExpr(node);
}

GoBuiltExpr GoBuilder::BuildVarValue(quillc::PaSymbol* symbol, PaType* type, const GoBlockSeq& maker) {
    // A variable's value is a load through its address. Assignments and steps depend on this
    // shape, because they take the address back out of the load. The symbol must not be null.
    PaType* symbolType = symbol->Type();
    GoBuiltExpr address = BuildVarAddress(symbol, symbolType != nullptr ? symbolType->PointerTo() : nullptr);
    if (address.IsEmpty())
        return address;
    return With(GoMakerBase::MakeLoad(type, address.Node(), maker.Scope()), address);
}

GoBuiltExpr GoBuilder::BuildSymbolRef(quillc::PaSymbol* symbol, PaType* type) {
    return GoBuiltExpr(new GoSymbolCvm(symbol, type));
}

GoBuiltExpr GoBuilder::BuildConversion(PaType* target, PaType* source, GoBuiltExpr operand) {
    if (operand.IsEmpty())
        return operand;
    // Being the same type is enough for non-pointers. For pointers the pointees must also be equal
    // apart from their memory attribute; otherwise a conversion node is made, so that the tree
    // carries the new pointer type.
    if (PaSameType(target, source)) {
        quillc::PaPointerType* t = target->Underlying()->AsPointerType();
        quillc::PaPointerType* s = source != nullptr ? source->Underlying()->AsPointerType() : nullptr;
        if (t == nullptr)
            return operand;
        if (s != nullptr && t->Ref() != nullptr && s->Ref() != nullptr &&
            t->Ref()->WithoutMemoryAttribute()->Equals(*s->Ref()->WithoutMemoryAttribute()))
            return operand;
    }
    return With(new GoExprConcreteCvm(C::kConvert, target, operand.Node(), nullptr), operand);
}

GoBuiltExpr GoBuilder::BuildUnary(int number, PaType* type, GoBuiltExpr operand, const GoBlockSeq& maker) {
    if (number < kUnaryPlain || number > kUnaryPostDecrement)
        return Unknown("GoBuilder - BuildUnary", "Unknown unary op");
    if (number == kUnaryPlain || operand.IsEmpty())
        return operand;
    GoExprCvm* node = operand.Node();
    switch (number) {
    case kUnaryIndirect:
        return With(GoMakerBase::MakeLoad(type, node, maker.Scope()), operand);
    case kUnaryNegate:
    case kUnaryComplement:
    case kUnaryNot:
        return With(new GoExprConcreteCvm(kUnary[number][0], type, node, nullptr), operand);
    default:
        break;
    }
    if (GoBitCvm* bit = node->AsBit(); bit != nullptr && (bit->Operation() == C::kBitRead || bit->Operation() == C::kBitExtract)) {
        // The step is made on the field's address, so the address is detached before the read node
        // is deleted and lives on in the update node. The update keeps the field's own type,
        // offset and width.
        GoExprCvm* address = static_cast<GoExprCvm*>(bit->Op1()->Detach());
        GoBitCvm* update = GoMakerBase::CreateBit(kUnary[number][1], bit->Type(), bit->BitOffset(), bit->BitWidth(),
                                                  address, nullptr, maker.Scope());
        delete bit;
        return With(update, operand);
    }
    // A pointer moves by the size of what it points to, other types by 1. Decrementing a pointer
    // to a 4-byte type therefore gives a step of -4, and one operation kind handles both the
    // amount and its direction.
    std::int64_t step = type != nullptr && type->Underlying()->AsPointerType() != nullptr
                            ? static_cast<std::int64_t>(SizeOfPointee(type->Underlying()))
                            : 1;
    if (number == kUnaryPreDecrement || number == kUnaryPostDecrement)
        step = -step;
    // The node steps the object through its address.
    if (node->Operation() == C::kLoad && node->Op1() != nullptr) {
        GoExprCvm* address = static_cast<GoExprCvm*>(node->Op1()->Detach());
        delete node;
        node = address;
    }
    return With(new GoIncDecCvm(kUnary[number][0], type, node, step, maker.Scope()), operand);
}

GoBuiltExpr GoBuilder::Scaled(GoBuiltExpr integer, PaType* indexType, std::uint64_t size, int operation,
                              const GoBlockSeq& maker) {
    // A size of 1 needs no extra node. Otherwise the size becomes a constant of the index type, so
    // that both operands have the same type.
    if (size == 1)
        return integer;
    return BuildBinary(operation, indexType, integer, BuildIntConstant(static_cast<std::int64_t>(size), indexType), maker);
}

// Checks the number, then lets the group in kBinary decide how the operands are treated. Both
// operands are used up. The groups differ mainly in where the result type comes from and in
// whether the left side is taken as a value or as an address.
GoBuiltExpr GoBuilder::BuildBinary(int number, PaType* type, GoBuiltExpr left, GoBuiltExpr right,
                                   const GoBlockSeq& maker) {
    if (number < 1 || number > 37)
        return Unknown("GoBuilder - BuildBinary", "Unknown binary op");
    // With one operand empty, the other is returned on its own, and the call points of both are
    // kept. With both empty, the result has no node.
    if (left.IsEmpty() || right.IsEmpty())
        return With(left.IsEmpty() ? right.Node() : left.Node(), left, right);
    const BinaryEntry& entry = kBinary[number];
    // These four numbers are the shifts, plain and assigning. Their right operand is brought to
    // the target's type for shift counts, if there is one.
    if (number >= 21 && number <= 24) {
        PaType* count = quillc::PaShiftCountType();
        if (count != nullptr)
            right = BuildConversion(count, right.Node()->Type(), right);
    }
    GoExprCvm* l = left.Node();
    GoExprCvm* r = right.Node();
    switch (entry.group) {
    case Group::Arithmetic:
        // The result type is taken from the operands, not from the type parameter: the left
        // operand's, except for the comma, whose value is the right one.
        return With(new GoExprConcreteCvm(entry.operation, entry.operation == C::kComma ? r->Type() : l->Type(), l, r),
                    left, right);
    case Group::Assignment: {
        GoBitCvm* bit = l->AsBit();
        // A bit-field has no address of its own, so its read node is replaced by an update node on
        // the same storage address, offset and width, using the bit-field form from the table.
        if (bit != nullptr && (bit->Operation() == C::kBitRead || bit->Operation() == C::kBitExtract)) {
            if (entry.bitOperation < 0)
                return Unknown("GoBuilder - BuildBinary", "No bit operator for this binary operator");
            // Only number 9 converts the right side to the field's type. The other assignments
            // pass it on as it is.
            if (number == 9 && !r->Type()->Equals(*bit->Type())) {
                right = BuildConversion(bit->Type(), r->Type(), right);
                r = right.Node();
            }
            GoExprCvm* address = static_cast<GoExprCvm*>(bit->Op1()->Detach());
            GoBitCvm* update = GoMakerBase::CreateBit(entry.bitOperation, bit->Type(), bit->BitOffset(), bit->BitWidth(),
                                                      address, r, maker.Scope());
            delete bit;
            return With(update, left, right);
        }
        // The store writes through the address of what the left side loads.
        GoExprCvm* target = l;
        // A left side that is not a load is taken to be the address itself. Detaching the address
        // before the delete keeps it out of the deleted node.
        if (l->Operation() == C::kLoad && l->Op1() != nullptr) {
            target = static_cast<GoExprCvm*>(l->Op1()->Detach());
            delete l;
        }
        // The store gets its own node from the maker. The remaining assignments become one node
        // that works on the object through the address, so the address occurs only once in the
        // tree.
        GoExprCvm* node = entry.operation == C::kStore ? GoMakerBase::MakeStore(type, target, r, maker.Scope())
                                                       : new GoIndExprConcreteCvm(entry.operation, type, target, r,
                                                                                  maker.Scope());
        return With(node, left, right);
    }
    // Builds the same store as the assignment group, but without the test for a bit-field and
    // without its conversion.
    case Group::PlainStore: {
        GoExprCvm* target = l;
        if (l->Operation() == C::kLoad && l->Op1() != nullptr) {
            target = static_cast<GoExprCvm*>(l->Op1()->Detach());
            delete l;
        }
        return With(GoMakerBase::MakeStore(type, target, r, maker.Scope()), left, right);
    }
    case Group::Ordering: {
        quillc::PaPointerType* pointer = l->Type()->Underlying()->AsPointerType();
        // Pointers are ordered as unsigned integers, since a signed comparison would put addresses
        // with the top bit set below the others: with 32 bits, 0x80000000 has to be above
        // 0x7fffffff. The recursive call sees integer operands and goes straight to the compare
        // node.
        if (pointer != nullptr) {
            quillc::PaIntegerType* index = GoIndexTypeOf(pointer);
            PaType* unsignedIndex = index != nullptr && index->Unsigned() != nullptr ? index->Unsigned() : index;
            GoBuiltExpr a = BuildConversion(unsignedIndex, l->Type(), left);
            GoBuiltExpr b = BuildConversion(unsignedIndex, r->Type(), right);
            return BuildBinary(number, type, a, b, maker);
        }
        return With(new GoCmpCvm(entry.operation, type, l, r), left, right);
    }
    case Group::Equality: {
        // Both sides of the comparison need one type. The left is converted when it is not larger
        // than the right, so a 4-byte pointer compared with an 8-byte one is widened. In the
        // remaining cases the right side takes the left's type.
        if (l->Type()->Underlying()->AsPointerType() != nullptr && !l->Type()->Equals(*r->Type())) {
            quillc::PaDataType* ld = l->Type()->AsDataType();
            quillc::PaDataType* rd = r->Type()->AsDataType();
            if (ld != nullptr && rd != nullptr && ld->Size() <= rd->Size()) {
                left = BuildConversion(r->Type(), l->Type(), left);
                l = left.Node();
            } else {
                right = BuildConversion(l->Type(), r->Type(), right);
                r = right.Node();
            }
        }
        return With(new GoCmpCvm(entry.operation, type, l, r), left, right);
    }
    case Group::Logical:
        return With(new GoExprConcreteCvm(entry.operation, type, l, r), left, right);
    case Group::PointerArithmetic:
    case Group::PointerAssignment: {
        PaType* pointerType = l->Type()->Underlying();
        quillc::PaIntegerType* index = GoIndexTypeOf(pointerType);
        // The integer is converted to the index type before it is scaled, so the scaling is done
        // in the index type's width. An integer 3 on a pointer to an 8-byte type becomes an offset
        // of 24 bytes.
        GoBuiltExpr integer = BuildConversion(index, r->Type(), right);
        GoBuiltExpr scaled = Scaled(integer, index, SizeOfPointee(pointerType), 3, maker);
        if (entry.group == Group::PointerArithmetic)
            return With(new GoExprConcreteCvm(entry.operation, l->Type(), l, scaled.Node()), left, scaled);
        // The assigning forms write back to the pointer object, so the load around its address is
        // removed here too.
        GoExprCvm* target = l;
        if (l->Operation() == C::kLoad && l->Op1() != nullptr) {
            target = static_cast<GoExprCvm*>(l->Op1()->Detach());
            delete l;
        }
        return With(new GoIndExprConcreteCvm(entry.operation, type, target, scaled.Node(), maker.Scope()), left, scaled);
    }
    case Group::PointerDifference: {
        PaType* pointerType = l->Type()->Underlying();
        quillc::PaIntegerType* index = GoIndexTypeOf(pointerType);
        PaType* unsignedIndex = index != nullptr && index->Unsigned() != nullptr ? index->Unsigned() : index;
        const std::uint64_t size = SizeOfPointee(pointerType);
        // Both addresses are turned into unsigned integers and brought from bytes to elements
        // before number 2 subtracts them. For a 4-byte element, addresses 24 and 8 become 6 and 2,
        // which gives 4. The last conversion turns this into the result type the caller asked for.
        GoBuiltExpr a = Scaled(BuildConversion(unsignedIndex, l->Type(), left), unsignedIndex, size, 4, maker);
        GoBuiltExpr b = Scaled(BuildConversion(unsignedIndex, r->Type(), right), unsignedIndex, size, 4, maker);
        GoBuiltExpr difference = BuildBinary(2, unsignedIndex, a, b, maker);
        return BuildConversion(type, unsignedIndex, difference);
    }
    case Group::Subscript: {
        // A subscript is a pointer addition, number 32, followed by an indirection, unary number
        // 3. The result is a load, so it can stand on the left of an assignment.
        GoBuiltExpr address = BuildBinary(32, l->Type(), left, right, maker);
        return BuildUnary(3, type, address, maker);
    }
    }
    return Unknown("GoBuilder - BuildBinary", "Unknown binary op");
}

GoBuiltExpr GoBuilder::BuildConditional(GoBuiltExpr condition, GoBuiltExpr whenTrue, GoBuiltExpr whenFalse) {
    if (condition.IsEmpty() || whenTrue.IsEmpty() || whenFalse.IsEmpty())
        return Unknown("GoBuilder - BuildConditional", "Empty operand");
    // The question-mark node has room for the condition and one more operand, so both branches go
    // under a pair. The result takes the type of the true branch, which means the caller has to
    // bring both branches to one type first.
    auto* pair = new GoExprConcreteCvm(C::kPair, whenTrue.Node()->Type(), whenTrue.Node(), whenFalse.Node());
    GoBuiltExpr result(new GoQMarkCvm(whenTrue.Node()->Type(), condition.Node(), pair));
    result.Merge(condition);
    result.Merge(whenTrue);
    result.Merge(whenFalse);
    return result;
}

GoBuiltExpr GoBuilder::BuildFieldAddress(PaType* pointerType, std::uint64_t offset, PaType* recordType,
                                         GoBuiltExpr base) {
    // The offset goes in as it stands, without scaling by a pointee size. Its type is the index
    // type of a pointer to the record, not of the pointer to the field.
    PaType* index = GoIndexTypeOf(recordType->PointerTo());
    GoExprCvm* constant = GoMakerBase::MakeInt(static_cast<std::int64_t>(offset), index);
    return With(new GoExprConcreteCvm(C::kAddOffset, pointerType, base.Node(), constant), base);
}

GoBuiltExpr GoBuilder::BuildPointerOffset(PaType* pointerType, std::int64_t offset, GoBuiltExpr base) {
    PaType* index = GoIndexTypeOf(pointerType);
    GoExprCvm* constant = GoMakerBase::MakeInt(offset, index);
    return With(new GoExprConcreteCvm(C::kAddOffset, pointerType, base.Node(), constant), base);
}

GoBuiltExpr GoBuilder::BuildMemberAddress(PaType* memberType, std::uint64_t offset, PaType* recordType,
                                          GoBuiltExpr base) {
    // Types without a memory attribute get the default one first, so that the pointer to the
    // member names a memory. A record's own attribute is not passed on to the member here;
    // BuildMemberBitField does that itself before it calls.
    recordType = WithDefaultMemory(recordType);
    memberType = WithDefaultMemory(memberType);
    PaType* index = GoIndexTypeOf(recordType->PointerTo());
    GoExprCvm* constant = GoMakerBase::MakeInt(static_cast<std::int64_t>(offset), index);
    return With(new GoExprConcreteCvm(C::kMemberAddress, memberType->PointerTo(), base.Node(), constant), base);
}

GoBuiltExpr GoBuilder::BuildMember(PaType* memberType, std::uint64_t offset, PaType* recordType, GoBuiltExpr base,
                                   const GoBlockSeq& maker) {
    GoBuiltExpr address = BuildMemberAddress(memberType, offset, recordType, base);
    return With(GoMakerBase::MakeLoad(memberType, address.Node(), maker.Scope()), address);
}

GoBuiltExpr GoBuilder::BuildBitField(PaType* memberType, std::uint64_t offset, int width, int bitOffset,
                                     PaType* recordType, GoBuiltExpr base, const GoBlockSeq& maker) {
    // The offset leads to the storage that holds the field, and the bit offset counts from there.
    // The read node keeps offset and width so that a later assignment or step can turn it into an
    // update.
    GoBuiltExpr address = BuildFieldAddress(memberType->PointerTo(), offset, recordType, base);
    return With(GoMakerBase::CreateBit(C::kBitRead, memberType, bitOffset, width, address.Node(), nullptr, maker.Scope()),
                address);
}

GoBuiltExpr GoBuilder::BuildMemberBitField(PaType* memberType, std::uint64_t offset, int width, int bitOffset,
                                           PaType* recordType, GoBuiltExpr base, const GoBlockSeq& maker) {
    // The member takes over the record's memory here, because BuildMemberAddress would otherwise
    // give it the default one. The read node itself keeps the member type without that attribute.
    PaType* member = recordType->HasMemoryAttribute() ? memberType->WithMemoryAttribute(recordType->MemoryAttribute())
                                                      : memberType;
    GoBuiltExpr address = BuildMemberAddress(member, offset, recordType, base);
    return With(GoMakerBase::CreateBit(C::kBitExtract, memberType, bitOffset, width, address.Node(), nullptr,
                                       maker.Scope()),
                address);
}

GoBuiltExpr GoBuilder::MakeCall(PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                                const GoBlockSeq& maker, DiCallPoint* point) {
    GoBuiltExpr list = arguments.BuildArgumentList();
    PaType* signature = nullptr;
    // The function type is looked up behind a pointer, or directly when the callee is not one. It
    // stays null when neither leads to a function type.
    if (PaType* calleeType = callee.Node()->Type()) {
        quillc::PaPointerType* pointer = calleeType->Underlying()->AsPointerType();
        PaType* function = pointer != nullptr ? pointer->Ref() : calleeType;
        signature = function != nullptr ? function->Underlying()->AsFunctionType() : nullptr;
    }
    GoBuiltExpr result(GoMakerBase::MakeCall(signature, resultType, callee.Node(), list.Node(), maker.Scope(), point, nullptr));
    // The call's own point goes in first, and the merges then put those of the callee and the
    // arguments in front. For f(g()) the point of g comes before that of f.
    if (point != nullptr)
        result.AddCallPoint(point);
    result.Merge(callee);
    result.Merge(list);
    return result;
}

GoBuiltExpr GoBuilder::BuildCall(PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                                 const GoBlockSeq& maker) {
    return MakeCall(resultType, callee, arguments, maker, nullptr);
}

GoBuiltExpr GoBuilder::BuildDirectCall(PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                                       const GoBlockSeq& maker, quillc::PaSymbol* called, const DiSourceRange& range) {
    return MakeCall(resultType, callee, arguments, maker, DiCallPoint::Create(range, kDiCallDirect, called));
}

GoBuiltExpr GoBuilder::BuildIndirectCall(PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                                         const GoBlockSeq& maker, const DiSourceRange& range) {
    // No symbol is known for an indirect call, so the call point records the function type behind
    // the callee's pointer, or null if there is none. The callee must not be empty.
    PaType* calleeType = callee.Node()->Type();
    quillc::PaPointerType* pointer = calleeType != nullptr ? calleeType->Underlying()->AsPointerType() : nullptr;
    const void* target = pointer != nullptr && pointer->Ref() != nullptr ? pointer->Ref()->Underlying()->AsFunctionType()
                                                                          : nullptr;
    return MakeCall(resultType, callee, arguments, maker, DiCallPoint::Create(range, kDiCallIndirect, target));
}

GoBuiltExpr GoBuilder::BuildVirtualRoutineCall(PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                                               const GoBlockSeq& maker, quillc::PaSymbol* called,
                                               const DiSourceRange& range) {
    return MakeCall(resultType, callee, arguments, maker, DiCallPoint::Create(range, kDiCallVirtual, called));
}

// ---- Statements ------------------------------------------------------------------------------

GoStatementSeq GoBuilder::Statement(GoRootCvm* root, const DiSourceRange& range, int kind, const GoBuiltExpr& pending) {
    // Every root that may have a source position comes through here. With a range, a debug
    // statement is made and takes the waiting call points; without one, the points stay with the
    // sequence until AppendSequence finds them a statement.
    GoStatementSeq sequence;
    DiStatement* statement = nullptr;
    if (!range.IsNone()) {
        statement = new DiSimpleStatement(kind, range);
        DiKeepStep(statement);
        for (DiCallPoint* point : pending.Pending())
            point->SetStatement(statement);
    }
    if (statement != nullptr) {
        sequence.AddStatement(statement);
        // The sync root normally comes before the code it marks. An entry root is the exception,
        // as it has to remain the first one.
        if (root != nullptr && root->AsEnter() != nullptr) {
            sequence.AppendRoot(root);
            sequence.AppendRoot(new GoSyncConcreteCvm(statement, nullptr));
        } else {
            sequence.AppendRoot(new GoSyncConcreteCvm(statement, nullptr));
            sequence.AppendRoot(root);
        }
    } else {
        sequence.AppendRoot(root);
        sequence.AttachPending(pending.Pending());
    }
    return sequence;
}

GoStatementSeq GoBuilder::SimpleStatement(GoRootCvm* root, const DiSourceRange& range, int kind) {
    return Statement(root, range, kind, GoBuiltExpr());
}

GoStatementSeq GoBuilder::ExpressionStatement(const GoBuiltExpr& expression, const DiSourceRange& range, int kind) {
    if (expression.IsEmpty())
        return {};
    return Statement(new GoRootExprConcreteCvm(C::kExpressionStatement, expression.Node()), range, kind, expression);
}

GoStatementSeq GoBuilder::DiscardExpression(const GoBuiltExpr& expression) {
    if (expression.IsEmpty())
        return {};
    // No range is given, so the expression gets no debug statement. Calls inside it are credited
    // to the statement before it once the sequence is appended.
    auto* discard = new GoExprConcreteCvm(C::kDiscard, expression.Node()->Type(), expression.Node(), nullptr);
    return Statement(new GoRootExprConcreteCvm(C::kExpressionStatement, discard), DiSourceRange(), kDiUndefined,
                     expression);
}

GoStatementSeq GoBuilder::AsmStatement(std::shared_ptr<quillc::PaInlineAsmStatementInfo> info,
                                       const DiSourceRange& range) {
    // The text is read before the next line moves the pointer away. Within one call the order of
    // the two arguments would not be fixed.
    std::string text = info != nullptr ? info->StatementText() : std::string();
    return SimpleStatement(new GoAsmCvm(std::move(text), std::move(info)), range, kDiAssembly);
}

GoLabelCvm* GoBuilder::LabelOf(const GoStatementSeq& sequence) const {
    // A label sequence is recognized by its first root. Anything else, an empty sequence included,
    // gives null, so callers must pass sequences that start with the label.
    return sequence.Head() != nullptr ? sequence.Head()->AsLabel() : nullptr;
}

GoStatementSeq GoBuilder::Goto(const GoStatementSeq& label, const DiSourceRange& range) {
    return SimpleStatement(new GoJumpCvm(C::kGoto, LabelOf(label), nullptr), range, kDiGoto);
}

GoStatementSeq GoBuilder::NewLabel() { return SequenceOf(new GoLabelCvm()); }

GoStatementSeq GoBuilder::SequenceOf(GoRootCvm* root) {
    GoStatementSeq sequence;
    sequence.AppendRoot(root);
    return sequence;
}

GoStatementSeq GoBuilder::ReturnVoid(const DiSourceRange& range) {
    return SimpleStatement(new GoRootConcreteCvm(C::kReturn), range, kDiReturn);
}

GoStatementSeq GoBuilder::ReturnValue(const GoBuiltExpr& expression, const DiSourceRange& range) {
    if (expression.IsEmpty())
        return ReturnVoid(range);
    GoStatementSeq sequence =
        Statement(new GoRootExprConcreteCvm(C::kReturnValue, expression.Node()), range, kDiReturn, expression);
    // The first root only supplies the value. Leaving the function is done by the same kReturn
    // root that ReturnVoid uses.
    sequence.AppendRoot(new GoRootConcreteCvm(C::kReturn));
    return sequence;
}

GoStatementSeq GoBuilder::If(const GoBuiltExpr& condition, const GoStatementSeq* thenPart,
                             const GoStatementSeq* elsePart, const DiSourceRange& range) {
    auto* l1 = new GoLabelCvm();
    auto* l2 = new GoLabelCvm();
    // The layout is: jump to l1 if false, then part, jump to l2, l1, else part, l2. Labels and
    // jumps are made even when a part is missing, in which case l1 and l2 simply follow each
    // other.
    GoStatementSeq sequence = Statement(new GoJumpCvm(C::kJumpIfFalse, l1, condition.Node()), range, kDiIf, condition);
    if (thenPart != nullptr)
        sequence.AppendSequence(*thenPart);
    sequence.AppendRoot(new GoJumpCvm(C::kGoto, l2, nullptr));
    sequence.AppendRoot(l1);
    if (elsePart != nullptr)
        sequence.AppendSequence(*elsePart);
    sequence.AppendRoot(l2);
    return sequence;
}

GoStatementSeq GoBuilder::While(const GoBuiltExpr& condition, const GoStatementSeq* body, const DiSourceRange& range,
                                const LoopLabels* labels) {
    // The continue label serves as the top of the loop, since the condition is tested there again.
    // With labels given, both sequences must start with their label; their roots are placed
    // directly in this sequence and must not be placed elsewhere.
    GoLabelCvm* top = labels != nullptr ? LabelOf(labels->continueLabel) : new GoLabelCvm();
    GoLabelCvm* exit = labels != nullptr ? LabelOf(labels->breakLabel) : new GoLabelCvm();
    GoStatementSeq sequence = SequenceOf(top);
    sequence.AppendSequence(Statement(new GoJumpCvm(C::kJumpIfFalse, exit, condition.Node()), range, kDiWhile, condition));
    if (body != nullptr)
        sequence.AppendSequence(*body);
    sequence.AppendRoot(new GoJumpCvm(C::kGoto, top, nullptr));
    sequence.AppendRoot(exit);
    return sequence;
}

GoStatementSeq GoBuilder::DoWhile(const GoBuiltExpr& condition, const GoStatementSeq* body,
                                  const DiSourceRange& range, const LoopLabels* labels) {
    auto* top = new GoLabelCvm();
    GoStatementSeq sequence = SequenceOf(top);
    if (body != nullptr)
        sequence.AppendSequence(*body);
    // The continue label stands before the condition, so that a continue still tests it, and the
    // break label after the jump back. Without labels neither is needed, because the loop itself
    // only jumps to its top.
    if (labels != nullptr)
        sequence.AppendSequence(labels->continueLabel);
    sequence.AppendSequence(
        Statement(new GoJumpCvm(C::kJumpIfTrue, top, condition.Node()), range, kDiDoWhile, condition));
    if (labels != nullptr)
        sequence.AppendSequence(labels->breakLabel);
    return sequence;
}

GoStatementSeq GoBuilder::For(const GoBuiltExpr* init, const GoBuiltExpr* condition, const GoBuiltExpr* update,
                              const GoStatementSeq* body, const DiSourceRange& initRange,
                              const DiSourceRange& conditionRange, const DiSourceRange& updateRange,
                              const LoopLabels* labels) {
    // The top is a label of its own even when labels are given, since a continue has to reach the
    // update and not the condition.
    auto* top = new GoLabelCvm();
    GoLabelCvm* exit = labels != nullptr ? LabelOf(labels->breakLabel) : new GoLabelCvm();
    GoStatementSeq sequence;
    // Records whether the initialization, the condition or the body contributed anything; the jump
    // back at the end depends on it.
    bool produced = false;
    if (init != nullptr && !init->IsEmpty()) {
        sequence.AppendSequence(ExpressionStatement(*init, initRange, kDiForInit));
        produced = true;
    }
    sequence.AppendRoot(top);
    if (condition != nullptr && !condition->IsEmpty()) {
        sequence.AppendSequence(Statement(new GoJumpCvm(C::kJumpIfFalse, exit, condition->Node()), conditionRange,
                                          kDiForCond, *condition));
        produced = true;
    }
    if (body != nullptr && !body->IsEmpty()) {
        sequence.AppendSequence(*body);
        produced = true;
    }
    // Placed between the body and the update, so that a continue runs the update before the next
    // test.
    if (labels != nullptr)
        sequence.AppendSequence(labels->continueLabel);
    if (update != nullptr && !update->IsEmpty()) {
        sequence.AppendSequence(ExpressionStatement(*update, updateRange, kDiForUpdate));
        sequence.AppendRoot(new GoJumpCvm(C::kGoto, top, nullptr));
    } else if (produced) {
        sequence.AppendRoot(new GoJumpCvm(C::kGoto, top, nullptr));
    } else {
        // Nothing in the loop has produced a statement, as in for (;;) with an empty body. The
        // jump back then becomes a statement itself, with a range from the start of the
        // initialization to the end of the update, so that the loop has a source position.
        const DiSourceRange whole(initRange.Start(), updateRange.End());
        sequence.AppendSequence(SimpleStatement(new GoJumpCvm(C::kGoto, top, nullptr), whole, kDiForUpdate));
    }
    sequence.AppendRoot(exit);
    return sequence;
}

GoStatementSeq GoBuilder::Switch(const GoBuiltExpr& selector, const GoStatementSeq* defaultLabel,
                                 const GoStatementSeq& body, const DiSourceRange& range) {
    GoLabelCvm* label = defaultLabel != nullptr ? LabelOf(*defaultLabel) : nullptr;
    GoStatementSeq tail = body;
    // Without a default, a value that matches no case has to skip the body, so a new label at the
    // end of the body becomes the default target. A given default label already lies inside the
    // body and is not added again.
    if (label == nullptr) {
        label = new GoLabelCvm();
        tail.AppendRoot(label);
    }
    GoStatementSeq sequence = Statement(new GoSwitchCvm(label, selector.Node()), range, kDiSwitch, selector);
    sequence.AppendSequence(tail);
    return sequence;
}

void GoBuilder::AddCase(GoStatementSeq& switchSequence, const SsValue& value, const GoStatementSeq& caseLabel) {
    GoRootCvm* root = switchSequence.Head();
    // Statement puts a sync root in front of the switch when it has a range, so one is skipped
    // here. The sequence must still begin as Switch returned it; if no switch or no label is
    // found, the case is left out without a report.
    if (root != nullptr && root->AsSync() != nullptr)
        root = root->RawNext();
    GoSwitchCvm* node = root != nullptr ? root->AsSwitch() : nullptr;
    GoLabelCvm* label = caseLabel.Head() != nullptr ? caseLabel.Head()->AsLabel() : nullptr;
    if (node != nullptr && label != nullptr)
        node->AddCase(value, label);
}

// ---- Blocks ----------------------------------------------------------------------------------

GoBlockSeq GoBuilder::FunctionBlock(const DiSourceRange& range, int blockNumber) {
    auto* statement = new DiBlockStatement(range);
    DiKeepStep(statement);
    std::unique_ptr<GoScope> scope = GoScope::MakeFunctionScope(blockNumber);
    // The plain pointer is taken before the scope moves into the function block, which owns it
    // from then on. The returned sequence only refers to both.
    GoScope* raw = scope.get();
    DiDebugStuffConcrete& stuff = module_.DebugStuff();
    DiFunctionBlock* block = stuff.AddFunctionBlock(
        std::make_unique<DiFunctionBlock>(statement, blockNumber, function_, stuff.StatementBlocks(), std::move(scope)));
    return GoBlockSeq(block, raw);
}

GoBlockSeq GoBuilder::InnerBlock(const DiSourceRange& range, int blockNumber, const GoBlockSeq& parent) {
    auto* statement = new DiBlockStatement(range);
    DiKeepStep(statement);
    // The scope and the block are created independently, so a parent that lacks one gives a child
    // that lacks the same one. The declaring methods accept that.
    GoScope* scope = parent.Scope() != nullptr ? parent.Scope()->CreateChild(blockNumber) : nullptr;
    DiInnerBlock* block =
        parent.Block() != nullptr
            ? parent.Block()->AddChild(std::make_unique<DiInnerBlock>(statement, blockNumber, parent.Block(), scope))
            : nullptr;
    return GoBlockSeq(block, scope);
}

// Starts an empty sequence on the same block and scope: its roots are collected separately, while
// declarations still go to the parent's block.
GoBlockSeq GoBuilder::SameBlock(const GoBlockSeq& parent) { return GoBlockSeq(parent.Block(), parent.Scope()); }

GoStatementSeq GoBuilder::FinishFunction(GoBlockSeq& body) {
    entry_->SetBodyScope(body.Scope());
    functionBlock_ = body.Block() != nullptr ? body.Block()->AsFunctionBlock() : nullptr;
    // The begin statement was made in the constructor, before there was a function block. Here the
    // two are linked in both directions, and the statement joins the block's list.
    if (functionBlock_ != nullptr) {
        functionBlock_->Map()[funcBegin_] = functionBlock_;
        funcBegin_->SetFunctionBlock(functionBlock_);
        functionBlock_->AddStatement(funcBegin_);
    }
    sequence_.AppendSequence(body);
    // Ends a body that runs off its end. It is added without looking at the body, so it also
    // follows an explicit return. The method is meant to be called once, as a second call would
    // append the body's roots again.
    sequence_.AppendRoot(new GoRootConcreteCvm(C::kReturn));
    return sequence_;
}
