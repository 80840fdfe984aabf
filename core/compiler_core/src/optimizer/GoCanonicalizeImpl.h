/*
 * Declares the worker that rewrites expression trees for a GoCanonicalize pass. The object keeps
 * only its four collaborators; what belongs to the walk in progress comes in as the
 * GoCanonicalizeState argument of the methods that need it. The public half takes whole
 * expressions, statements, tests and jumps, while the private half splits the work by kind of
 * node, with a group of its own for bit-fields. Since a method may answer a different node than it
 * was given, a caller goes on with the answer and not with its old pointer.
 */
#pragma once
#include <cstdint>

#include "core/compiler_core/src/optimizer/GoCvmConstants.h"

namespace quillc {
// Forward declarations are enough because these types appear here only behind pointers and
// references; GoCvmConstants is a base class and so needs its full header.
class PaType;
}

class GoCanonicalize;
class GoCanonicalizeState;
class GoConstEval;
class GoExprCvm;
class GoJumpCvm;
class GoMakerBase;
class GoRootCvm;
class GoTargetControl;
class GoVarAddrCvm;

// Rewrites one expression tree into canonical form. Every operation takes a detached node
// and answers the detached node that replaces it (the node itself, a new node, or null for a
// value that is gone); replaced nodes are deleted.
class GoCanonicalizeImpl : public GoCvmConstants {
public:
    // Stores three references and a pointer without taking ownership, so all of them have to
    // outlive this object. Only target can be null.
    GoCanonicalizeImpl(GoConstEval& constants, GoMakerBase& maker, GoTargetControl* target, GoCanonicalize& pass)
        : constants_(constants), maker_(maker), target_(target), pass_(pass) {}

    GoExprCvm* Expr(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state);
    GoExprCvm* Statement(GoExprCvm* node, GoCanonicalizeState& state);
    GoExprCvm* CheckConstant(GoExprCvm* node, int mode);

    // Tests and jumps.
    GoExprCvm* MakeTest(GoExprCvm* x);
    GoExprCvm* NegateTest(GoExprCvm* test);
    GoExprCvm* Test(GoExprCvm* test, bool valueUsed, GoCanonicalizeState& state);
    // Works on a statement rather than an expression: the jump is a root node, and so is the
    // answer.
    GoRootCvm* SplitAnd(GoJumpCvm* jump, GoCanonicalizeState& state);
    GoRootCvm* SplitOr(GoJumpCvm* jump, GoCanonicalizeState& state);
    GoExprCvm* TruthValue(GoExprCvm* test);

    static int SimplifyOperator(int code);
    GoExprCvm* GetIncrement(GoExprCvm* node);
    GoExprCvm* ConvertTo(GoExprCvm* expression, quillc::PaType* type);
    static quillc::PaType* CommonType(quillc::PaType* a, quillc::PaType* b);

    // Answers the address of the temporary, not its value, so reading the value back takes a load
    // around the answer.
    GoVarAddrCvm* SaveInTemporary(GoExprCvm* value, quillc::PaType* type, GoCanonicalizeState& state);
    GoVarAddrCvm* LoadIntoTemporary(GoExprCvm* address, quillc::PaType* type, GoCanonicalizeState& state);
    GoExprCvm* ExpandConditionalValue(GoExprCvm* node, quillc::PaType* type, GoCanonicalizeState& state);
    // Returns nothing, unlike ExpandConditionalValue: the caller names the destination through
    // target.
    void ExpandConditional(GoExprCvm* node, quillc::PaType* type, GoExprCvm* target, GoCanonicalizeState& state);

    GoExprCvm* Copy(GoExprCvm* node);
    GoExprCvm* Load(quillc::PaType* type, GoExprCvm* address);

private:
    // Canonicalises operand `position` of `node` in place.
    void Operand(GoExprCvm* node, int position, bool valueUsed, GoCanonicalizeState& state);
    GoExprCvm* Calls(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state);
    GoExprCvm* Loads(GoExprCvm* node, GoCanonicalizeState& state);
    GoExprCvm* Stores(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state);
    GoExprCvm* Increments(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state);
    GoExprCvm* CompoundAssignment(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state);
    GoExprCvm* Shifts(GoExprCvm* node, GoCanonicalizeState& state);
    GoExprCvm* Conversion(GoExprCvm* node, GoCanonicalizeState& state);
    GoExprCvm* LogicalNot(GoExprCvm* node, GoCanonicalizeState& state);
    GoExprCvm* FieldAddress(GoExprCvm* node, GoCanonicalizeState& state);
    GoExprCvm* Comparison(int code, GoExprCvm* left, GoExprCvm* right, std::uint8_t flag);
    // Gives two answers, the match itself as the result and negate through the reference.
    bool MatchTruthCompare(GoExprCvm* candidate, GoExprCvm* other, bool& negate);

    // Bit-fields.
    GoExprCvm* BitField(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state);
    GoExprCvm* ExtractBitField(GoExprCvm* source, quillc::PaType* type, int offset, int width, bool fromMemory);
    GoExprCvm* InsertBitField(GoExprCvm* wordAddress, GoExprCvm* value, quillc::PaType* type, int offset,
                              std::uint64_t mask);
    GoExprCvm* Constant(std::uint64_t value, quillc::PaType* type);
    GoExprCvm* Finish(GoExprCvm* store, GoExprCvm* result, bool valueUsed, GoCanonicalizeState& state);

    GoConstEval& constants_;
    GoMakerBase& maker_;
    GoTargetControl* target_;
    GoCanonicalize& pass_;
};

// The address points to volatile scalar data: a load of it is an access.
bool GoIsVolatileAddress(GoExprCvm* address);
