#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/ir/PooledObject.h"

namespace quillc {
class PaType;
class PaSymbol;
class PaFunctionSymbol;
class PaVariableSymbol;
class PaInlineAsmStatementInfo;
class PaIntegerType;
}  // namespace quillc

class DiBlock;
class DiCallPoint;
class DiFuncBeginStatement;
class DiFunctionBlock;
class DiStatement;
class GoExprCvm;
class GoLabelCvm;
class GoModuleBuilder;
class GoRootCvm;
class GoScope;
class GoSimpleMaker;
class GoEnterCvm;

// The short lists of call points and debug statements that every built fragment carries.
using GoCallPointList = std::vector<DiCallPoint*, quillc::PoolAllocator<DiCallPoint*>>;
using GoStatementList = std::vector<DiStatement*, quillc::PoolAllocator<DiStatement*>>;

// A built expression: its tree and the call points of the calls in it that wait for their
// statement, the last merged operand's first.
class GoBuiltExpr {
public:
    GoBuiltExpr() = default;
    explicit GoBuiltExpr(GoExprCvm* node) : node_(node) {}
    GoExprCvm* Node() const { return node_; }
    bool IsEmpty() const { return node_ == nullptr; }
    const GoCallPointList& Pending() const { return pending_; }
    // Puts the other's call points in front of those held.
    void Merge(const GoBuiltExpr& other);
    void AddCallPoint(DiCallPoint* point) { pending_.push_back(point); }

private:
    GoExprCvm* node_ = nullptr;
    GoCallPointList pending_;
};

// The arguments of one call, added in source order and stored from the last slot down.
class GoBuiltArgs {
public:
    explicit GoBuiltArgs(std::size_t count) : nodes_(count, nullptr), fill_(count) {}
    void AddArgument(const GoBuiltExpr& argument);
    quillc::PaType* ArgumentType(std::size_t i) const;
    std::size_t Count() const { return nodes_.size(); }
    // The list node of the first argument outermost.
    GoBuiltExpr BuildArgumentList() const;

private:
    std::vector<GoExprCvm*> nodes_;
    std::size_t fill_;
    GoBuiltExpr pending_;
};

// A sequence of statements: roots in order, the call points waiting for a statement and the
// debug statements made for the sequence. Roots are only linked here; the function's driver
// owns them once the function is recorded.
class GoStatementSeq {
public:
    GoRootCvm* Head() const { return head_; }
    bool IsEmpty() const { return head_ == nullptr; }
    const GoStatementList& Statements() const { return statements_; }
    void AppendRoot(GoRootCvm* root);
    void AppendSequence(const GoStatementSeq& other);
    // The same, taking over the other's statements where this sequence has none yet.
    void AppendSequence(GoStatementSeq&& other);
    void AddStatement(DiStatement* statement) { statements_.push_back(statement); }
    // Call points go to the last debug statement of the sequence, or stay pending.
    void AttachPending(const GoCallPointList& points);

private:
    GoRootCvm* head_ = nullptr;
    GoCallPointList pending_;
    GoStatementList statements_;
};

// A statement sequence with the debug block it fills and the scope it declares into.
class GoBlockSeq : public GoStatementSeq {
public:
    GoBlockSeq() = default;
    GoBlockSeq(DiBlock* block, GoScope* scope) : block_(block), scope_(scope) {}
    DiBlock* Block() const { return block_; }
    GoScope* Scope() const { return scope_; }
    void DeclareSymbol(quillc::PaSymbol* symbol);
    void DeclareType(quillc::PaType* type);
    void DeclareFunctionSymbol(quillc::PaSymbol* symbol);
    // Appends a child block's roots and files its debug statements in this block.
    void AppendBlock(const GoStatementSeq& child);

private:
    DiBlock* block_ = nullptr;
    GoScope* scope_ = nullptr;
};

// Builds the optimizer's trees and the debug statements of one function from what the IL
// translation asks for. Operation numbers are the translation's own (the unary and binary
// numbers below), mapped here to the optimizer's operations.
class GoBuilder {
public:
    GoBuilder(quillc::PaFunctionSymbol* function, const DiSourceRange& range, GoModuleBuilder& module);
    GoBuilder(const GoBuilder&) = delete;
    GoBuilder& operator=(const GoBuilder&) = delete;
    ~GoBuilder();

    quillc::PaFunctionSymbol* Function() const { return function_; }
    GoEnterCvm* Entry() const { return entry_; }
    const std::vector<quillc::PaVariableSymbol*>& Parameters() const { return parameters_; }
    void AddParameter(quillc::PaVariableSymbol* parameter) { parameters_.push_back(parameter); }

    // The numbers of the translation's operations: the unary ones BuildUnary takes and the
    // binary ones BuildBinary takes, the rows of the builder's operation tables.
    enum UnaryNumber : int {
        kUnaryPlain = 1, kUnaryNegate = 2, kUnaryIndirect = 3, kUnaryComplement = 4, kUnaryNot = 5,
        kUnaryPreIncrement = 6, kUnaryPostIncrement = 7, kUnaryPreDecrement = 8, kUnaryPostDecrement = 9,
        kUnaryNone = 10,  // no unary operation: refused
    };
    enum BinaryNumber : int {
        kBinaryNone = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4, kRemainder = 5, kXor = 6, kAnd = 7,
        kOr = 8, kAssign = 9, kPlainStore = 10, kLess = 11, kGreater = 12, kAddAssign = 13, kSubtractAssign = 14,
        kMultiplyAssign = 15, kDivideAssign = 16, kRemainderAssign = 17, kXorAssign = 18, kAndAssign = 19,
        kOrAssign = 20, kShiftLeft = 21, kShiftRight = 22, kShiftLeftAssign = 23, kShiftRightAssign = 24,
        kEqual = 25, kNotEqual = 26, kLessEqual = 27, kGreaterEqual = 28, kLogicalAnd = 29, kLogicalOr = 30,
        kComma = 31, kPointerAdd = 32, kPointerSubtract = 33, kPointerAddAssign = 34, kPointerSubtractAssign = 35,
        kPointerDifference = 36, kSubscript = 37,
    };

    // Expressions.
    GoBuiltExpr BuildConstant(const SsValue& value, quillc::PaType* type);
    GoBuiltExpr BuildIntConstant(std::int64_t value, quillc::PaType* type);
    GoBuiltExpr BuildVarAddress(quillc::PaSymbol* symbol, quillc::PaType* pointerType);
    GoBuiltExpr BuildVarValue(quillc::PaSymbol* symbol, quillc::PaType* type, const GoBlockSeq& maker);
    GoBuiltExpr BuildSymbolRef(quillc::PaSymbol* symbol, quillc::PaType* type);
    GoBuiltExpr BuildConversion(quillc::PaType* target, quillc::PaType* source, GoBuiltExpr operand);
    GoBuiltExpr BuildUnary(int number, quillc::PaType* type, GoBuiltExpr operand, const GoBlockSeq& maker);
    GoBuiltExpr BuildBinary(int number, quillc::PaType* type, GoBuiltExpr left, GoBuiltExpr right,
                            const GoBlockSeq& maker);
    GoBuiltExpr BuildConditional(GoBuiltExpr condition, GoBuiltExpr whenTrue, GoBuiltExpr whenFalse);
    GoBuiltExpr BuildFieldAddress(quillc::PaType* pointerType, std::uint64_t offset, quillc::PaType* recordType,
                                  GoBuiltExpr base);
    GoBuiltExpr BuildPointerOffset(quillc::PaType* pointerType, std::int64_t offset, GoBuiltExpr base);
    GoBuiltExpr BuildMemberAddress(quillc::PaType* memberType, std::uint64_t offset, quillc::PaType* recordType,
                                   GoBuiltExpr base);
    GoBuiltExpr BuildMember(quillc::PaType* memberType, std::uint64_t offset, quillc::PaType* recordType,
                            GoBuiltExpr base, const GoBlockSeq& maker);
    GoBuiltExpr BuildBitField(quillc::PaType* memberType, std::uint64_t offset, int width, int bitOffset,
                              quillc::PaType* recordType, GoBuiltExpr base, const GoBlockSeq& maker);
    GoBuiltExpr BuildMemberBitField(quillc::PaType* memberType, std::uint64_t offset, int width, int bitOffset,
                                    quillc::PaType* recordType, GoBuiltExpr base, const GoBlockSeq& maker);
    GoBuiltExpr BuildCall(quillc::PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                          const GoBlockSeq& maker);
    GoBuiltExpr BuildDirectCall(quillc::PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                                const GoBlockSeq& maker, quillc::PaSymbol* called, const DiSourceRange& range);
    GoBuiltExpr BuildIndirectCall(quillc::PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                                  const GoBlockSeq& maker, const DiSourceRange& range);
    GoBuiltExpr BuildVirtualRoutineCall(quillc::PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                                        const GoBlockSeq& maker, quillc::PaSymbol* called,
                                        const DiSourceRange& range);

    // Statements.
    GoStatementSeq Statement(GoRootCvm* root, const DiSourceRange& range, int kind, const GoBuiltExpr& pending);
    GoStatementSeq SimpleStatement(GoRootCvm* root, const DiSourceRange& range, int kind);
    GoStatementSeq ExpressionStatement(const GoBuiltExpr& expression, const DiSourceRange& range, int kind = 12);
    GoStatementSeq DiscardExpression(const GoBuiltExpr& expression);
    GoStatementSeq AsmStatement(std::shared_ptr<quillc::PaInlineAsmStatementInfo> info, const DiSourceRange& range);
    GoStatementSeq Goto(const GoStatementSeq& label, const DiSourceRange& range);
    GoStatementSeq NewLabel();
    GoStatementSeq SequenceOf(GoRootCvm* root);
    GoStatementSeq ReturnVoid(const DiSourceRange& range);
    GoStatementSeq ReturnValue(const GoBuiltExpr& expression, const DiSourceRange& range);
    GoStatementSeq If(const GoBuiltExpr& condition, const GoStatementSeq* thenPart, const GoStatementSeq* elsePart,
                      const DiSourceRange& range);
    // Loops take the labels that `break` and `continue` statements of their body jump to, made
    // by the caller (a label sequence each, or none).
    struct LoopLabels {
        GoStatementSeq breakLabel;
        GoStatementSeq continueLabel;
    };
    GoStatementSeq While(const GoBuiltExpr& condition, const GoStatementSeq* body, const DiSourceRange& range,
                         const LoopLabels* labels = nullptr);
    GoStatementSeq DoWhile(const GoBuiltExpr& condition, const GoStatementSeq* body, const DiSourceRange& range,
                           const LoopLabels* labels = nullptr);
    GoStatementSeq For(const GoBuiltExpr* init, const GoBuiltExpr* condition, const GoBuiltExpr* update,
                       const GoStatementSeq* body, const DiSourceRange& initRange, const DiSourceRange& conditionRange,
                       const DiSourceRange& updateRange, const LoopLabels* labels = nullptr);
    GoStatementSeq Switch(const GoBuiltExpr& selector, const GoStatementSeq* defaultLabel, const GoStatementSeq& body,
                          const DiSourceRange& range);
    static void AddCase(GoStatementSeq& switchSequence, const SsValue& value, const GoStatementSeq& caseLabel);

    // Blocks.
    GoBlockSeq FunctionBlock(const DiSourceRange& range, int blockNumber);
    GoBlockSeq InnerBlock(const DiSourceRange& range, int blockNumber, const GoBlockSeq& parent);
    static GoBlockSeq SameBlock(const GoBlockSeq& parent);
    // The function's complete sequence: entry, its sync, the body and a return.
    GoStatementSeq FinishFunction(GoBlockSeq& body);

private:
    GoLabelCvm* LabelOf(const GoStatementSeq& sequence) const;
    GoBuiltExpr MakeCall(quillc::PaType* resultType, GoBuiltExpr callee, const GoBuiltArgs& arguments,
                         const GoBlockSeq& maker, DiCallPoint* point);
    GoBuiltExpr Scaled(GoBuiltExpr integer, quillc::PaType* indexType, std::uint64_t size, int operation,
                       const GoBlockSeq& maker);

    quillc::PaFunctionSymbol* function_;
    GoModuleBuilder& module_;
    std::unique_ptr<GoSimpleMaker> maker_;
    std::vector<quillc::PaVariableSymbol*> parameters_;
    DiFunctionBlock* functionBlock_ = nullptr;
    DiFuncBeginStatement* funcBegin_ = nullptr;
    GoEnterCvm* entry_ = nullptr;
    GoStatementSeq sequence_;
};

// The index type of pointer arithmetic on a pointer type.
quillc::PaIntegerType* GoIndexTypeOf(quillc::PaType* pointerType);
