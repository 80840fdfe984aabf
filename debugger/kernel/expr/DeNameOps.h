#pragma once
#include <string>
#include <vector>

#include "debugger/kernel/expr/DeOperator.h"

// A name: a local of the running macro function, a global macro symbol, a variable or constant
// of the program, or an assembler variable or label, in that order.
class DeIdentifierOp : public DePrimaryOp {
public:
    explicit DeIdentifierOp(std::string name) : name_(std::move(name)) {}
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override { nodes.push_back(this); }
    void Print(std::ostream& stream) const override { stream << name_; }
    const std::string& Name() const { return name_; }

private:
    bool ResolveTarget(DeValue& result, DeEvalScope& scope) const;
    std::string name_;
};

// "__typeof(expression)::name": a static member (or a constant) of the expression's type, the
// names before the last leading through nested types.
class DeTypeoffedIdentifierOp : public DePrimaryOp {
public:
    DeTypeoffedIdentifierOp(DeOperatorPtr expression, std::vector<std::string> names)
        : expression_(std::move(expression)), names_(std::move(names)) {}
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override { nodes.push_back(this); }
    void Print(std::ostream& stream) const override;

private:
    DeOperatorPtr expression_;
    std::vector<std::string> names_;
};

// Type names. Each resolves through the scope's debugger context; none is a value.
class DeVoidTypeOp : public DeTypeOp {
public:
    void Print(std::ostream& stream) const override { stream << "void"; }
    const dbginfo::PaType& ResolveType(DeEvalScope& scope) const override;
};

class DeBasicTypeOp : public DeTypeOp {
public:
    explicit DeBasicTypeOp(std::int32_t code) : code_(code) {}
    void Print(std::ostream& stream) const override;
    const dbginfo::PaType& ResolveType(DeEvalScope& scope) const override;

private:
    std::int32_t code_;
};

// A typedef name, or a tag written without its keyword.
class DeTypedefOp : public DeTypeOp {
public:
    explicit DeTypedefOp(std::string name) : name_(std::move(name)) {}
    void Print(std::ostream& stream) const override { stream << name_; }
    const dbginfo::PaType& ResolveType(DeEvalScope& scope) const override;

private:
    std::string name_;
};

// "struct tag" (union tags are found too).
class DeStructTypeOp : public DeTypeOp {
public:
    explicit DeStructTypeOp(std::string tag) : tag_(std::move(tag)) {}
    void Print(std::ostream& stream) const override { stream << "struct " << tag_; }
    const dbginfo::PaType& ResolveType(DeEvalScope& scope) const override;

private:
    std::string tag_;
};

class DeEnumTypeOp : public DeTypeOp {
public:
    explicit DeEnumTypeOp(std::string tag) : tag_(std::move(tag)) {}
    void Print(std::ostream& stream) const override { stream << "enum " << tag_; }
    const dbginfo::PaType& ResolveType(DeEvalScope& scope) const override;

private:
    std::string tag_;
};

class DePointerTypeOp : public DeTypeOp {
public:
    explicit DePointerTypeOp(std::unique_ptr<DeTypeOp> pointee) : pointee_(std::move(pointee)) {}
    void Print(std::ostream& stream) const override;
    const dbginfo::PaType& ResolveType(DeEvalScope& scope) const override;

private:
    std::unique_ptr<DeTypeOp> pointee_;
};

// "__typeof(expression)", optionally followed by "::" names of nested types.
class DeTypeofOp : public DeTypeOp {
public:
    DeTypeofOp(DeOperatorPtr expression, std::vector<std::string> names)
        : expression_(std::move(expression)), names_(std::move(names)) {}
    void Print(std::ostream& stream) const override;
    const dbginfo::PaType& ResolveType(DeEvalScope& scope) const override;

private:
    DeOperatorPtr expression_;
    std::vector<std::string> names_;
};

// "sizeof(type)": an int; error 9 for a type without size.
class DeTypeSizeOp : public DePrimaryOp {
public:
    explicit DeTypeSizeOp(std::unique_ptr<DeTypeOp> type) : type_(std::move(type)) {}
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override;

private:
    std::unique_ptr<DeTypeOp> type_;
};

// The printed name of a basic type code ("unknown type" for codes without one).
const char* DeBasicTypeName(std::int32_t code);
