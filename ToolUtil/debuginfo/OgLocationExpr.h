#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"

class OgLocationExpr;
class OgLocationRegister;
class OgLocationLiteral;
class OgLocationFrameAddress;
class OgLocationUnaryOp;
class OgLocationBinaryOp;
class OgLocationTrinaryOp;
class OgLocationLoad;
class OgLocationCode;

// A counted handle on a location-expression node; may be null. GeRcPtr's own == compares
// identity; structural equality of two handles is OgLocationExpr::EqualHandles.
using OgLocationExprPtr = GeRcPtr<OgLocationExpr>;

// Receiver of one node, by the node's kind.
class OgLocationExprVisitor {
public:
    virtual ~OgLocationExprVisitor() = default;
    virtual void Visit(const OgLocationCode& node) = 0;
    virtual void Visit(const OgLocationLoad& node) = 0;
    virtual void Visit(const OgLocationTrinaryOp& node) = 0;
    virtual void Visit(const OgLocationBinaryOp& node) = 0;
    virtual void Visit(const OgLocationUnaryOp& node) = 0;
    virtual void Visit(const OgLocationFrameAddress& node) = 0;
    virtual void Visit(const OgLocationLiteral& node) = 0;
    virtual void Visit(const OgLocationRegister& node) = 0;
};

// A location expression: an immutable tree that tells how to compute an address or a value from
// the target's state (resources and frame addresses of a call-frame names block, constants,
// operators, memory loads). Nodes are shared by reference count, so one node may appear in any
// number of trees; the call-frame writers compare and order trees to share data, print them and
// write them as object-format byte code.
class OgLocationExpr : public GeRcObjectShare {
public:
    enum Kind : std::int32_t {
        kRegister = 1, kLiteral = 2, kFrameAddress = 3, kUnaryOp = 4, kBinaryOp = 5, kTrinaryOp = 6, kLoad = 7,
        kCode = 8,
    };

    ~OgLocationExpr() override = default;

    virtual void Accept(OgLocationExprVisitor& visitor) const = 0;
    virtual const OgLocationRegister* AsRegister() const { return nullptr; }
    virtual const OgLocationLiteral* AsLiteral() const { return nullptr; }
    virtual const OgLocationFrameAddress* AsFrameAddress() const { return nullptr; }
    virtual const OgLocationUnaryOp* AsUnaryOp() const { return nullptr; }
    virtual const OgLocationBinaryOp* AsBinaryOp() const { return nullptr; }
    virtual const OgLocationTrinaryOp* AsTrinaryOp() const { return nullptr; }
    virtual const OgLocationLoad* AsLoad() const { return nullptr; }
    virtual const OgLocationCode* AsCode() const { return nullptr; }
    // Structural equality with another node (of any kind: other kinds are unequal).
    virtual bool Equals(const OgLocationExpr& other) const = 0;
    virtual std::int32_t Kind() const = 0;
    // Order among nodes of the same kind.
    virtual bool Less(const OgLocationExpr& other) const = 0;

    // Both null, or both set and structurally equal.
    static bool EqualHandles(const OgLocationExprPtr& a, const OgLocationExprPtr& b);
    // The total order over handles: null first, then by kind, then by the kind's own order.
    static bool LessHandle(const OgLocationExprPtr& a, const OgLocationExprPtr& b);

    // Debug notation with operator precedence: "R0 + 2".
    void Print(std::ostream& out) const;
    // Assembler notation of the call-frame directives: "add(R0, 2)".
    void AsmPrint(std::ostream& out) const;

    class Printer;
    class AsmPrinter;
    // The meeting points with a stopped target, and the visitors that use them (evaluation and
    // location visiting); see OgLocationEvaluator.h.
    class Loader;
    class LocationVisitor;
    class Evaluator;
    class VisitLocationsVisitor;
    // Location visiting of code-form expressions (OgLocationExprCode.h).
    class Code;
};

// The total order over handles: a null handle first, then by kind, then by the kind's own order.
inline bool OgLocationExprLess(const OgLocationExprPtr& a, const OgLocationExprPtr& b) {
    return OgLocationExpr::LessHandle(a, b);
}

// Prints trees in the debug notation. With numbering on, every node is prefixed with a number of
// its own (the same number wherever a shared node appears again) and "#", and printed in its full
// form (as at level 14).
class OgLocationExpr::Printer {
public:
    explicit Printer(std::ostream& out, bool numbering = false) : out_(out), numbering_(numbering) {}
    void Print(const OgLocationExpr& root, int level = 0);
    // Prints one node at the given context level: operators that bind less tightly are enclosed
    // in parentheses.
    void PrintSub(const OgLocationExpr& node, int level);

    class Sub;

private:
    std::ostream& out_;
    bool numbering_;
    std::map<const OgLocationExpr*, int> numbers_;
    bool failed_ = false;
};

// Prints trees in the assembler notation of the call-frame directives. An optional callback
// replaces the names of registers.
class OgLocationExpr::AsmPrinter : public OgLocationExprVisitor {
public:
    using NameCallback = std::function<std::string(const OgCfiResourceRef&)>;
    explicit AsmPrinter(std::ostream& out, NameCallback names = nullptr) : out_(out), names_(std::move(names)) {}
    void Print(const OgLocationExpr& root) { root.Accept(*this); }

    // Code nodes have no assembler form: an internal error.
    void Visit(const OgLocationCode& node) override;
    void Visit(const OgLocationLoad& node) override;
    void Visit(const OgLocationTrinaryOp& node) override;
    void Visit(const OgLocationBinaryOp& node) override;
    void Visit(const OgLocationUnaryOp& node) override;
    void Visit(const OgLocationFrameAddress& node) override;
    void Visit(const OgLocationLiteral& node) override;
    void Visit(const OgLocationRegister& node) override;

private:
    void Operand(const OgLocationExprPtr& operand);
    std::ostream& out_;
    NameCallback names_;
    bool failed_ = false;
};

// The binary node "add" of two handles.
OgLocationExprPtr operator+(const OgLocationExprPtr& left, const OgLocationExprPtr& right);
OgLocationExprPtr& operator+=(OgLocationExprPtr& left, const OgLocationExprPtr& right);
