/*
 * Declares the nodes of an expression tree: literals that answer Evaluate directly, and operators
 * that own their operands and compute from them. An operator overrides the hook that hands it
 * operands in the form it needs: EvaluateOperands gets unevaluated operators, Apply gets whole
 * values, and the ApplyHost and ApplyTarget families get contents sorted into macro-side and
 * target-side ones. The hooks are const and report through result, so one tree can be evaluated
 * again in another scope; the mutable state in the nodes is the datum cached by the numeric
 * literals. Print turns a node back into expression text.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debugger/kernel/expr/DeOperator.h"

namespace dbginfo {
class PaStructureType;
class PaDataType;
}  // namespace dbginfo

// The operators of C expressions. Arithmetic is the typed target values'; which type an
// operation works in and which conversions are allowed is the processor descriptor's.

// Binary operation codes, shared by every binary class (assignment uses 0 to 9 for the compound
// forms and 10 for plain assignment).
enum DeOperation : std::int32_t {
    // An assignment with one of these codes is the compound form, so x <<= 2 carries 5 just as x
    // << 2 does; the node class tells them apart.
    kDeAdd = 0, kDeSub = 1, kDeMul = 2, kDeDiv = 3, kDeRem = 4, kDeShl = 5, kDeShr = 6,
    kDeAnd = 7, kDeOr = 8, kDeXor = 9, kDeAssign = 10,
    // DeHostData.cpp repeats 11 to 16 as its own constants for comparing host values, so
    // renumbering here without changing them there would select the wrong comparison or raise
    // error 15.
    kDeEqual = 11, kDeNotEqual = 12, kDeLess = 13, kDeLessEqual = 14, kDeGreater = 15, kDeGreaterEqual = 16,
};

// An integer literal. A literal's datum is kept once an application is loaded: the types of
// the basic type codes are final only then.
class DeIntegerOp : public DePrimaryOp {
public:
    DeIntegerOp(std::string text, bool decimal) : text_(std::move(text)), decimal_(decimal) {}
    // A character constant: the int of that number, converted once.
    static std::unique_ptr<DeIntegerOp> FromNumber(std::int64_t number);
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    // Prints the kept text and not the number, so a literal made from the text 0x10 prints as
    // 0x10, not 16.
    void Print(std::ostream& stream) const override { stream << text_; }

private:
    std::string text_;
    bool decimal_;
    // Mutable because Evaluate is const and the datum belongs to evaluation, not to the
    // constructor: the target's types may not be final when the node is built.
    mutable bool cached_ = false;
    mutable std::optional<DeTargetDatum> datum_;
};

class DeFloatOp : public DePrimaryOp {
public:
    explicit DeFloatOp(std::string text) : text_(std::move(text)) {}
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override { stream << text_; }

private:
    std::string text_;
    mutable bool cached_ = false;
    mutable std::optional<DeTargetDatum> datum_;
};

class DeStringOp : public DePrimaryOp {
public:
    explicit DeStringOp(std::string text);
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;

private:
    // Held ready from construction. It needs no mutable cache like the numeric literals have,
    // since a host string does not depend on the target's types.
    DeHostValue value_;
};

// An assembler symbol written with '#': a label, a variable or a constant of the program.
class DeAsmOp : public DePrimaryOp {
public:
    DeAsmOp(std::string name, bool preferLabel) : name_(std::move(name)), preferLabel_(preferLabel) {}
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override { stream << "#" << name_; }

private:
    std::string name_;
    bool preferLabel_;
};

// A host operand leads to macro storage and a target operand to program memory, so the two kinds
// have separate overrides and no common Apply.
class DeDerefOp : public DeUnaryOp {
public:
    using DeUnaryOp::DeUnaryOp;
    DeValue& ApplyHost(DeValue& result, const DeHostValue& operand, DeEvalScope& scope) const override;
    DeValue& ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;
    void Print(std::ostream& stream) const override;
};

class DeAdrOfOp : public DeUnaryOp {
public:
    using DeUnaryOp::DeUnaryOp;
    // Takes the whole DeValue because the address comes from the place a value was found in, which
    // its bare contents no longer tell.
    DeValue& Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;
    void Print(std::ostream& stream) const override;
};

class DePlusOp : public DeUnaryOp {
public:
    using DeUnaryOp::DeUnaryOp;
    DeValue& ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;
};

// Negation (0) or complement (1).
class DeNegateOp : public DeUnaryOp {
public:
    // These codes belong to this class alone: 0 is negation here, not kDeAdd.
    DeNegateOp(std::int32_t operation, DeOperatorPtr operand) : DeUnaryOp(std::move(operand)), operation_(operation) {}
    DeValue& ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;

private:
    std::int32_t operation_;
};

class DeNotOp : public DeUnaryOp {
public:
    using DeUnaryOp::DeUnaryOp;
    DeValue& Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;
};

// Increment (0) or decrement (1), before or after the value is taken.
class DePreIncOp : public DeUnaryOp {
public:
    DePreIncOp(std::int32_t operation, DeOperatorPtr operand) : DeUnaryOp(std::move(operand)), operation_(operation) {}
    // Gets the whole DeValue since the new number has to be written back to the operand's place.
    DeValue& Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;

private:
    std::int32_t operation_;
};

// With x at 5, x++ yields 5 and ++x yields 6; both leave 6 in x. The old value therefore has to be
// taken before the write.
class DePostIncOp : public DeUnaryOp {
public:
    DePostIncOp(std::int32_t operation, DeOperatorPtr operand) : DeUnaryOp(std::move(operand)), operation_(operation) {}
    DeValue& Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;

private:
    std::int32_t operation_;
};

// The one unary operator here with all three hooks: a size can be asked of a value as a whole, of
// host contents or of a target datum.
class DeSizeOfOp : public DeUnaryOp {
public:
    using DeUnaryOp::DeUnaryOp;
    DeValue& Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const override;
    DeValue& ApplyHost(DeValue& result, const DeHostValue& operand, DeEvalScope& scope) const override;
    DeValue& ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;
};

class DeCastOp : public DeUnaryOp {
public:
    DeCastOp(std::unique_ptr<DeTypeOp> type, DeOperatorPtr operand);
    // Constructor and destructor are out of line so that DeTypeOp must be complete only where they
    // are defined; unique_ptr needs the full type to destroy it.
    ~DeCastOp() override;
    DeValue& ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;

private:
    std::unique_ptr<DeTypeOp> type_;
};

// A member of a structure or union as the member operators find it.
struct DeMember {
    const dbginfo::PaDataType* type = nullptr;
    std::string name;
    std::uint64_t offset = 0;
    // bitOffset and bitWidth have a meaning only when this is set; otherwise offset alone gives
    // the place.
    bool bitField = false;
    std::uint32_t bitOffset = 0;
    std::uint32_t bitWidth = 0;
};
// By name, depth first through anonymous members, then through base classes (error 7 when
// none); by index (error 7 beyond the fields).
DeMember DeFindMember(const dbginfo::PaStructureType& structure, const std::string& name);
DeMember DeMemberByIndex(const dbginfo::PaStructureType& structure, std::uint32_t index);
// "Tag::member" of the member of `type` at `offset`, searching base classes too; empty for none.
std::string DeQualifiedMemberName(const dbginfo::PaStructureType& structure, std::uint64_t offset,
                                  const dbginfo::PaType& type);

class DeDotOp : public DeUnaryOp {
public:
    DeDotOp(DeOperatorPtr operand, std::string name) : DeUnaryOp(std::move(operand)), name_(std::move(name)) {}
    // Access by index, which only the kernel table makes.
    DeDotOp(DeOperatorPtr operand, std::uint32_t index) : DeUnaryOp(std::move(operand)), byIndex_(true), index_(index) {}
    DeValue& Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;
    void Print(std::ostream& stream) const override;

private:
    // Chooses between index_ and name_. It is needed because a node made by name also holds index_
    // 0, and one made by index has an empty name_.
    bool byIndex_ = false;
    std::uint32_t index_ = 0;
    std::string name_;
};

// Reaches a member through a pointer, so, as in DeDerefOp, host and target pointers take separate
// paths.
class DeArrowOp : public DeUnaryOp {
public:
    DeArrowOp(DeOperatorPtr operand, std::string name) : DeUnaryOp(std::move(operand)), name_(std::move(name)) {}
    DeValue& ApplyHost(DeValue& result, const DeHostValue& operand, DeEvalScope& scope) const override;
    DeValue& ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;
    void Print(std::ostream& stream) const override;

private:
    std::string name_;
};

class DeCallOp : public DeUnaryOp {
public:
    DeCallOp(DeOperatorPtr callee, std::vector<DeOperatorPtr> arguments)
        : DeUnaryOp(std::move(callee)), arguments_(std::move(arguments)) {}
    // A host function's Call requires that the arguments were counted against ParamCount and read
    // beforehand, so both steps have to precede it.
    DeValue& ApplyHost(DeValue& result, const DeHostValue& operand, DeEvalScope& scope) const override;
    DeValue& ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;
    void Print(std::ostream& stream) const override;

private:
    std::vector<DeOperatorPtr> arguments_;
};

// The binary operators with an operation code.
class DeCodedBinaryOp : public DeBinaryOp {
public:
    // The code is stored unchecked. Whoever builds the tree must pair class and code: 5 or 6 for
    // DeShiftOp, 7 to 9 for DeBitOp, 11 to 16 for DeCompareOp.
    DeCodedBinaryOp(std::int32_t operation, DeOperatorPtr left, DeOperatorPtr right)
        : DeBinaryOp(std::move(left), std::move(right)), operation_(operation) {}
    std::int32_t Operation() const { return operation_; }
    void Print(std::ostream& stream) const override;

protected:
    // Virtual because a code alone does not fix the spelling: 0 stands for + in DeAddOp but for +=
    // in DeAssignOp.
    virtual const char* OperationText() const;

private:
    std::int32_t operation_;
};

// `*`, `/`, `%` (and the arithmetic that `+` and `-` fall back to).
class DeArithOp : public DeCodedBinaryOp {
public:
    using DeCodedBinaryOp::DeCodedBinaryOp;
    DeValue& ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                               DeEvalScope& scope) const override;
};

class DeAddOp : public DeArithOp {
public:
    DeAddOp(DeOperatorPtr left, DeOperatorPtr right) : DeArithOp(kDeAdd, std::move(left), std::move(right)) {}
    DeValue& ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                               DeEvalScope& scope) const override;
    // Two host operands have an override here but not in DeArithOp or DeSubOp, so + is the one
    // arithmetic operator with a host form of its own.
    DeValue& ApplyHostHost(DeValue& result, const DeHostValue& left, const DeHostValue& right,
                           DeEvalScope& scope) const override;
};

class DeSubOp : public DeArithOp {
public:
    DeSubOp(DeOperatorPtr left, DeOperatorPtr right) : DeArithOp(kDeSub, std::move(left), std::move(right)) {}
    DeValue& ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                               DeEvalScope& scope) const override;
};

class DeShiftOp : public DeCodedBinaryOp {
public:
    using DeCodedBinaryOp::DeCodedBinaryOp;
    DeValue& ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                               DeEvalScope& scope) const override;
};

class DeBitOp : public DeCodedBinaryOp {
public:
    using DeCodedBinaryOp::DeCodedBinaryOp;
    DeValue& ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                               DeEvalScope& scope) const override;
};

class DeCompareOp : public DeCodedBinaryOp {
public:
    using DeCodedBinaryOp::DeCodedBinaryOp;
    DeValue& ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                               DeEvalScope& scope) const override;
    DeValue& ApplyHostHost(DeValue& result, const DeHostValue& left, const DeHostValue& right,
                           DeEvalScope& scope) const override;

protected:
    const char* OperationText() const override;
};

class DeAssignOp : public DeCodedBinaryOp {
public:
    using DeCodedBinaryOp::DeCodedBinaryOp;
    // Overrides at the level of whole values since the left side must still be a place to write
    // to, not contents read from it.
    DeValue& Apply(DeValue& result, const DeValue& left, const DeValue& right, DeEvalScope& scope) const override;

protected:
    const char* OperationText() const override;
};

class DeSubscriptOp : public DeBinaryOp {
public:
    using DeBinaryOp::DeBinaryOp;
    DeValue& Apply(DeValue& result, const DeValue& left, const DeValue& right, DeEvalScope& scope) const override;
    DeValue& ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                               DeEvalScope& scope) const override;
    // The host operand is the left one, as in p[i] with p a macro pointer; the mirrored i[p] has
    // no override in this class.
    DeValue& ApplyHostTarget(DeValue& result, const DeHostValue& left, const DeTargetDatum& right,
                             DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;
    void Print(std::ostream& stream) const override;
};

class DeCommaOp : public DeBinaryOp {
public:
    using DeBinaryOp::DeBinaryOp;
    // Both operands arrive already evaluated, so the left one's side effects have happened even
    // though its value is dropped: (a, b) yields b.
    DeValue& Apply(DeValue& result, const DeValue& left, const DeValue& right, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;
};

class DeLogAndOp : public DeBinaryOp {
public:
    using DeBinaryOp::DeBinaryOp;
    // Gets operators, not values, so the right side can stay unevaluated: in p && *p a zero p must
    // not lead to a read through p.
    DeValue& EvaluateOperands(DeValue& result, const DeOperator& left, const DeOperator& right,
                              DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;
};

class DeLogOrOp : public DeBinaryOp {
public:
    using DeBinaryOp::DeBinaryOp;
    // The mirror case: once the left side is true the right one must not be evaluated, or its side
    // effects would show.
    DeValue& EvaluateOperands(DeValue& result, const DeOperator& left, const DeOperator& right,
                              DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;
};

class DeCondOp : public DeTernaryOp {
public:
    using DeTernaryOp::DeTernaryOp;
    // Only the chosen branch may run. In n ? t / n : 0 with n at 0, evaluating all three operands
    // first would divide by zero.
    DeValue& EvaluateOperands(DeValue& result, const DeOperator& first, const DeOperator& second,
                              const DeOperator& third, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;
};
