/*
 * Defines debug steps and the statement classes that tie generated code to source ranges and
 * blocks. Parsed statements store their own range and block, while derived ones forward to the
 * statements or the call point they stand for. Code tells steps apart through the As... functions,
 * which answer null for the wrong type, and reaches the original through Underlying(). Forwarding
 * goes through unowned pointers, so a source statement must live at least as long as everything
 * derived from it.
 */
#pragma once
#include <iosfwd>
#include <string>

#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/ir/PooledObject.h"

class DiBlock;
class DiSourceStep;
class DiCallPoint;
class DiStatement;
class DiSourceOverlayGate;

// A debug step: what ties generated code to the source.
class DiStep : public quillc::PooledObject {
public:
    DiStep() = default;
    // Steps are known by their address, for instance as keys in the clone map of DiInlineContext,
    // so a copy by value would be a different step.
    DiStep(const DiStep&) = delete;
    DiStep& operator=(const DiStep&) = delete;
    // Must stay virtual: kept steps are deleted through a DiStep pointer.
    virtual ~DiStep() = default;
    virtual DiSourceStep* AsSourceStep() { return nullptr; }
    virtual DiSourceOverlayGate* AsOverlayGate() { return nullptr; }
    virtual void Print(std::ostream& stream) const = 0;

    // Gives 0 for steps that are not inlined and for steps without source; the step itself must
    // not be null.
    static int InlineInstanceOf(DiStep* step);
    // The result belongs to the keep list, and is null for a step that is neither statement nor
    // call point.
    static DiStep* CloneForInline(DiStep* step);
};

// A step with source ranges: a statement or a call point.
class DiSourceStep : public DiStep {
public:
    DiSourceStep* AsSourceStep() override { return this; }
    virtual DiStatement* AsStatement() { return nullptr; }
    virtual DiCallPoint* AsCallPoint() { return nullptr; }
    virtual int RangeCount() const = 0;
    // The index runs from 0 to RangeCount() - 1.
    virtual DiSourceRange Range(int index) const = 0;
    // From the earliest start to the latest end of all ranges.
    DiSourceRange SourceRange() const;
    void PrintRanges(std::ostream& stream) const;
};

// Statement kinds as the debug model prints them.
enum DiStatementKind : int {
    // The values index the name table in DiStatementKindName, so a new kind goes at the same place
    // in both.
    kDiUndefined = 0, kDiBreak = 1, kDiContinue = 2, kDiDoWhile = 3, kDiForInit = 4, kDiForCond = 5,
    kDiForUpdate = 6, kDiGoto = 7, kDiIf = 8, kDiReturn = 9, kDiSwitch = 10, kDiWhile = 11, kDiExpression = 12,
    kDiImpReturn = 13, kDiFuncBegin = 14, kDiAssembly = 15, kDiBlock = 16, kDiCompound = 17, kDiSub = 18,
    kDiInlinedCall = 19, kDiContinuation = 20,
};
const char* DiStatementKindName(int kind);

// One source statement, or a statement the optimizer derived from others. Statements are never
// changed after they were made; only the block of a statement in a block is set once.
class DiStatement : public DiSourceStep {
public:
    explicit DiStatement(int kind) : kind_(kind) {}
    int Kind() const { return kind_; }
    DiStatement* AsStatement() override { return this; }
    void Print(std::ostream& stream) const override;
    virtual DiBlock* Block() const = 0;
    virtual void SetBlock(DiBlock* block);
    // The statement this one is part of, or null. MakeCompound uses it to decide whether to join
    // two statements or the ones around them.
    virtual DiStatement* Enclosing() { return nullptr; }
    // Non-null only for an inlined-call statement and its clones; DiInlineContext uses it to
    // recognize the statements it has to renumber.
    virtual DiCallPoint* InlinedCallPoint() { return nullptr; }
    bool IsContinuation() const { return kind_ == kDiContinuation; }
    // Tells apart the copies made by inlining; 0 means the statement does not belong to one.
    virtual int InlineInstance() const { return 0; }
    // Wrappers pass this on until a statement returns itself. A compound does so too, as it has no
    // single original.
    virtual DiStatement* Underlying() { return this; }

    static DiStatement* MakeCompound(DiStatement* first, DiStatement* second);
    static DiStatement* Continue(DiStatement* statement);
    static int InlinedCallInstanceNumber(DiStatement* statement);

protected:
    void SetKind(int kind) { kind_ = kind; }

private:
    int kind_;
};

// Block() is null until SetBlock() has been called.
class DiStatementInBlock : public DiStatement {
public:
    explicit DiStatementInBlock(int kind) : DiStatement(kind) {}
    DiBlock* Block() const override { return block_; }
    void SetBlock(DiBlock* block) override { block_ = block; }

private:
    DiBlock* block_ = nullptr;
};

class DiSimpleStatement : public DiStatementInBlock {
public:
    DiSimpleStatement(int kind, const DiSourceRange& range) : DiStatementInBlock(kind), range_(range) {}
    int RangeCount() const override { return 1; }
    DiSourceRange Range(int index) const override;

private:
    DiSourceRange range_;
};

// The statement that opens a block. Block() is the block it stands in and OpenedBlock() the one it
// opens, which is null until set.
class DiBlockStatement final : public DiSimpleStatement {
public:
    explicit DiBlockStatement(const DiSourceRange& range) : DiSimpleStatement(kDiBlock, range) {}
    DiBlock* OpenedBlock() const { return opened_; }
    void SetOpenedBlock(DiBlock* block) { opened_ = block; }

private:
    DiBlock* opened_ = nullptr;
};

class DiFunctionBlock;

// Marks the start of a function and prints its name; the function block is attached later and null
// until then.
class DiFuncBeginStatement final : public DiSimpleStatement {
public:
    DiFuncBeginStatement(const DiSourceRange& range, std::string functionName)
        : DiSimpleStatement(kDiFuncBegin, range), name_(std::move(functionName)) {}
    void Print(std::ostream& stream) const override;
    DiFunctionBlock* FunctionBlock() const { return functionBlock_; }
    void SetFunctionBlock(DiFunctionBlock* block) { functionBlock_ = block; }

private:
    std::string name_;
    DiFunctionBlock* functionBlock_ = nullptr;
};

// Statements the optimizer derives: their block comes from the statements they stand for.
class DiStatementNoSetBlock : public DiStatement {
public:
    using DiStatement::DiStatement;
    void SetBlock(DiBlock* block) override;
};

// Two statements merged into one. It lists the ranges of both, but takes enclosing statement and
// inline instance from the first alone, so the order of the parts matters.
class DiCompoundStatement final : public DiStatementNoSetBlock {
public:
    DiCompoundStatement(DiStatement* first, DiStatement* second)
        : DiStatementNoSetBlock(kDiCompound), first_(first), second_(second), firstCount_(first->RangeCount()) {}
    int RangeCount() const override { return firstCount_ + second_->RangeCount(); }
    DiSourceRange Range(int index) const override;
    DiBlock* Block() const override;
    DiStatement* Enclosing() override { return first_->Enclosing(); }
    int InlineInstance() const override { return first_->InlineInstance(); }

private:
    DiStatement* first_;
    DiStatement* second_;
    // Where the ranges of the second part begin. It is fixed at construction, which relies on the
    // first part never changing its range count.
    int firstCount_;
};

// Stands for a call whose body was inlined. Ranges come from the call point and the block from the
// statement of that call.
class DiInlinedCallStatement final : public DiStatementNoSetBlock {
public:
    DiInlinedCallStatement(DiCallPoint* callPoint, int instance)
        : DiStatementNoSetBlock(kDiInlinedCall), callPoint_(callPoint), instance_(instance) {}
    int RangeCount() const override;
    DiSourceRange Range(int index) const override;
    DiBlock* Block() const override;
    DiCallPoint* InlinedCallPoint() override { return callPoint_; }
    // The number given to the inlined body, not the copy this statement itself lies in;
    // InlineInstance() answers that and stays 0 here.
    int Instance() const { return instance_; }

private:
    DiCallPoint* callPoint_;
    int instance_;
};

// The rest of a statement after something inside it, such as an inlined call. It differs from that
// statement only in kind and printout.
class DiStatementContinuation final : public DiStatementNoSetBlock {
public:
    explicit DiStatementContinuation(DiStatement* statement)
        : DiStatementNoSetBlock(kDiContinuation), statement_(statement) {}
    void Print(std::ostream& stream) const override;
    int RangeCount() const override { return statement_->RangeCount(); }
    DiSourceRange Range(int index) const override { return statement_->Range(index); }
    DiBlock* Block() const override { return statement_->Block(); }
    DiStatement* Enclosing() override { return statement_->Enclosing(); }
    int InlineInstance() const override { return statement_->InlineInstance(); }
    DiStatement* Underlying() override { return statement_->Underlying(); }
    // One level down only, whereas Underlying() goes through all wrappers.
    DiStatement* Continued() const { return statement_; }

private:
    DiStatement* statement_;
};

// A separate step with the contents of another one. Its own address lets it be told apart, while
// the data stays with the cloned statement.
class DiStatementClone : public DiStatementNoSetBlock {
public:
    // The kind is copied because Kind() is not virtual and could not be forwarded.
    explicit DiStatementClone(DiStatement* cloned) : DiStatementNoSetBlock(cloned->Kind()), cloned_(cloned) {}
    void Print(std::ostream& stream) const override;
    int RangeCount() const override { return cloned_->RangeCount(); }
    DiSourceRange Range(int index) const override { return cloned_->Range(index); }
    DiBlock* Block() const override { return cloned_->Block(); }
    DiStatement* Enclosing() override { return cloned_->Enclosing(); }
    DiCallPoint* InlinedCallPoint() override { return cloned_->InlinedCallPoint(); }
    int InlineInstance() const override { return cloned_->InlineInstance(); }
    DiStatement* Underlying() override { return cloned_->Underlying(); }

private:
    DiStatement* cloned_;
};

// A clone that answers with its own instance. Two inlined copies of a statement share ranges and
// block and differ by this number.
class DiStatementInlineClone final : public DiStatementClone {
public:
    DiStatementInlineClone(DiStatement* cloned, int instance) : DiStatementClone(cloned), instance_(instance) {}
    int InlineInstance() const override { return instance_; }

private:
    int instance_;
};

// Unwraps the statement and clones it with the same instance; the statement must not be null.
DiStatement* DiCloneStatementForInline(DiStatement* statement);
