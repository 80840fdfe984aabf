/*
 * Writes location trees as text in two notations, an infix debug form and an assembler form made
 * of nested calls. Both walk the tree as visitors and look up operator names in the same two
 * tables, by operation number. The debug form hands a binding level down with each operand, from
 * which a node decides whether it needs parentheses. The first failure sets a flag that keeps
 * further operands from being visited, but text already written stays in the stream, and the calls
 * still open add their separators and closing parentheses.
 */
#include <array>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationCode.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"
#include "ToolUtil/debuginfo/OgLocationExprCode.h"
#include "ToolUtil/debuginfo/OgLocationExprOperators.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgLocationTrinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationUnaryOp.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"

namespace {

// A higher number binds tighter. The infix operators in kBinary lie between these two levels, from
// 5 for | up to 12 for *, / and %.
constexpr int kUnaryLevel = 13;
constexpr int kConditionalLevel = 3;
// One above the unary level, so that in numbered output every infix operator and conditional below
// it gets parentheses.
constexpr int kNumberedLevel = 14;

// Position matters: the entry at index i describes operation number i + 1.
constexpr std::array<OgLocationOperatorInfo, 4> kUnary = {{
    {"uminus", "-", kUnaryLevel},
    {"complement", "~", kUnaryLevel},
    {"not", "!", kUnaryLevel},
    {"abs", "abs", kUnaryLevel},
}};

// The level 0 of rshifta is not used by the debug printer, which writes that operator as a call
// before it compares levels.
constexpr std::array<OgLocationOperatorInfo, 17> kBinary = {{
    {"add", "+", 11},    {"sub", "-", 11},      {"mul", "*", 12},      {"div", "/", 12},  {"mod", "%", 12},
    {"xor", "^", 6},     {"and", "&", 7},       {"or", "|", 5},        {"lshift", "<<", 10},
    {"rshiftl", ">>", 10}, {"rshifta", "Shra", 0}, {"eq", "==", 8},    {"neq", "!=", 8},  {"lt", "<", 9},
    {"le", "<=", 9},     {"gt", ">", 9},        {"ge", ">=", 9},
}};

void PrintLiteral(std::ostream& out, const OgLocationLiteral& node) {
    // Value() is an unsigned 64-bit number, so without the cast a signed -1 would print as
    // 18446744073709551615.
    if (node.IsSigned())
        out << static_cast<std::int64_t>(node.Value());
    else
        out << node.Value();
}

}  // namespace

// Operation numbers start at 1: here 1 gives "-" and 4 gives "abs", while 0, 5 and negative
// numbers give null, which the caller has to test for. The result points into a static table and
// stays valid.
const OgLocationOperatorInfo* OgLocationUnaryOperator(std::int32_t op) {
    return op >= 1 && op <= static_cast<std::int32_t>(kUnary.size()) ? &kUnary[static_cast<std::size_t>(op - 1)] : nullptr;
}

const OgLocationOperatorInfo* OgLocationBinaryOperator(std::int32_t op) {
    return op >= 1 && op <= static_cast<std::int32_t>(kBinary.size()) ? &kBinary[static_cast<std::size_t>(op - 1)] : nullptr;
}

void OgLocationExpr::Print(std::ostream& out) const { Printer(out).Print(*this); }

void OgLocationExpr::AsmPrint(std::ostream& out) const { AsmPrinter(out).Print(*this); }

// ---- debug notation

// Prints one node at the context level its parent asks for.
class OgLocationExpr::Printer::Sub : public OgLocationExprVisitor {
public:
    Sub(Printer& printer, int level) : printer_(printer), out_(printer.out_), level_(level) {}

    void Visit(const OgLocationRegister& node) override { out_ << node.Resource().Name(); }
    void Visit(const OgLocationFrameAddress& node) override { out_ << node.Frame().CfaName(); }
    void Visit(const OgLocationLiteral& node) override { PrintLiteral(out_, node); }

    void Visit(const OgLocationCode& node) override {
        out_ << "Code(";
        OgLocationExprCode::List(node.Code(), node.IsLittleEndian(), node.AddressSize(), out_);
        out_ << ")";
    }

    void Visit(const OgLocationUnaryOp& node) override {
        const OgLocationOperatorInfo* info = OgLocationUnaryOperator(node.Op());
        if (info == nullptr)
            return Fail("Unknown operator (1)");
        out_ << info->text;
        // A looser operand adds its own parentheses: a sum has level 11 and is asked for at 13,
        // which gives -(a + b).
        Parenthesised(level_ > kUnaryLevel, [&] { printer_.PrintSub(*node.Operand(), kUnaryLevel); });
    }

    void Visit(const OgLocationBinaryOp& node) override {
        const OgLocationOperatorInfo* info = OgLocationBinaryOperator(node.Op());
        if (info == nullptr)
            return Fail("Unknown operator (2)");
        // Commas already separate the two arguments, so they are asked for at level 1, where no
        // operator needs parentheses.
        if (node.Op() == OgLocationBinaryOp::kShra) {
            out_ << "Shra(";
            printer_.PrintSub(*node.Left(), 1);
            out_ << ", ";
            printer_.PrintSub(*node.Right(), 1);
            out_ << ")";
            return;
        }
        // Asking for the right operand one level higher keeps the grouping to the left. (a - b) -
        // c prints as a - b - c because 11 > 11 is false, while a - (b - c) keeps its parentheses
        // because 12 > 11.
        Parenthesised(level_ > info->level, [&] {
            printer_.PrintSub(*node.Left(), info->level);
            out_ << " " << info->text << " ";
            printer_.PrintSub(*node.Right(), info->level + 1);
        });
    }

    void Visit(const OgLocationTrinaryOp& node) override {
        if (node.Op() != OgLocationTrinaryOp::kIf)
            return Fail("Unknown kIf (1)");
        // With >= instead of >, a conditional nested in another one, asked for at level 3, is put
        // in parentheses, while one that is a call argument at level 1 is not.
        Parenthesised(level_ >= kConditionalLevel, [&] {
            printer_.PrintSub(*node.Condition(), kConditionalLevel);
            out_ << " ? ";
            printer_.PrintSub(*node.Then(), kConditionalLevel);
            out_ << " : ";
            printer_.PrintSub(*node.Else(), kConditionalLevel);
        });
    }

    void Visit(const OgLocationLoad& node) override {
        out_ << "Load(";
        printer_.PrintSub(*node.Address(), 1);
        out_ << ", " << static_cast<unsigned>(node.Size()) << ", ";
        OgSegmentConstants::PrintAsmName(out_, node.MemoryType());
        out_ << ")";
    }

private:
    template <class Body>
    void Parenthesised(bool open, Body body) {
        if (open)
            out_ << "(";
        body();
        if (open)
            out_ << ")";
    }

    void Fail(const char* text) {
        // Set before the error is reported, so that PrintSub skips the remaining operands if the
        // report returns.
        printer_.failed_ = true;
        GeInternalError(text);
    }

    Printer& printer_;
    std::ostream& out_;
    int level_;
};

void OgLocationExpr::Printer::Print(const OgLocationExpr& root, int level) {
    // The node numbers are not reset: a printer used for a second tree goes on counting.
    failed_ = false;
    PrintSub(root, level);
}

void OgLocationExpr::Printer::PrintSub(const OgLocationExpr& node, int level) {
    if (failed_)
        return;
    if (numbering_) {
        // emplace keeps an existing entry, so a shared node shows the same number wherever it
        // occurs. The size is taken before the insertion, which gives the first node number 1.
        auto [at, added] = numbers_.emplace(&node, static_cast<int>(numbers_.size()) + 1);
        out_ << at->second << "#";
        level = kNumberedLevel;
    }
    Sub sub(*this, level);
    node.Accept(sub);
}

// ---- assembler notation

void OgLocationExpr::AsmPrinter::Operand(const OgLocationExprPtr& operand) {
    if (!failed_)
        operand->Accept(*this);
}

void OgLocationExpr::AsmPrinter::Visit(const OgLocationRegister& node) {
    // Without a naming function the resource's own name is used.
    out_ << (names_ ? names_(node.Resource()) : node.Resource().Name());
}

void OgLocationExpr::AsmPrinter::Visit(const OgLocationFrameAddress& node) { out_ << node.Frame().CfaName(); }

void OgLocationExpr::AsmPrinter::Visit(const OgLocationLiteral& node) {
    // Only negative signed values are wrapped: -4 becomes literal(-4), while 4 stays 4.
    if (node.IsSigned() && static_cast<std::int64_t>(node.Value()) < 0)
        out_ << "literal(" << static_cast<std::int64_t>(node.Value()) << ")";
    else
        PrintLiteral(out_, node);
}

void OgLocationExpr::AsmPrinter::Visit(const OgLocationUnaryOp& node) {
    const OgLocationOperatorInfo* info = OgLocationUnaryOperator(node.Op());
    if (info == nullptr) {
        failed_ = true;
        GeInternalError(("OgLocationExpr::AsmPrinter: Unknown unary operator - " + std::to_string(node.Op())).c_str());
        return;
    }
    out_ << info->asmName << "(";
    Operand(node.Operand());
    out_ << ")";
}

void OgLocationExpr::AsmPrinter::Visit(const OgLocationBinaryOp& node) {
    const OgLocationOperatorInfo* info = OgLocationBinaryOperator(node.Op());
    if (info == nullptr) {
        failed_ = true;
        GeInternalError(("OgLocationExpr::AsmPrinter: Unknown binary operator - " + std::to_string(node.Op())).c_str());
        return;
    }
    out_ << info->asmName << "(";
    Operand(node.Left());
    out_ << ", ";
    Operand(node.Right());
    out_ << ")";
}

void OgLocationExpr::AsmPrinter::Visit(const OgLocationTrinaryOp& node) {
    if (node.Op() != OgLocationTrinaryOp::kIf) {
        failed_ = true;
        GeInternalError(("OgLocationExpr::AsmPrinter: Unknown trinary operator - " + std::to_string(node.Op())).c_str());
        return;
    }
    out_ << "if(";
    Operand(node.Condition());
    out_ << ", ";
    Operand(node.Then());
    out_ << ", ";
    Operand(node.Else());
    out_ << ")";
}

// Raw byte code has no form in this notation, so it is a failure here, though the debug form lists
// it.
void OgLocationExpr::AsmPrinter::Visit(const OgLocationCode&) {
    failed_ = true;
    GeInternalError("OgLocationExpr::AsmPrinter: Cannot output arbitrary code");
}

void OgLocationExpr::AsmPrinter::Visit(const OgLocationLoad& node) {
    // Size and memory type come before the address, unlike in the debug form. The cast makes the
    // size print as a number, as a stream writes a uint8_t as a character.
    out_ << "load(" << static_cast<unsigned>(node.Size()) << ", ";
    OgSegmentConstants::PrintAsmName(out_, node.MemoryType());
    out_ << ", ";
    Operand(node.Address());
    out_ << ")";
}
