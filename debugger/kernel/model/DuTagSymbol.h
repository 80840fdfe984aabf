#pragma once
#include <string>

#include "debugger/kernel/model/DuTypeNameSymbol.h"

// What the two tag symbols share: a type and the tag's name, without an object-format symbol.
class DuTagSymbol : public DuTypeNameSymbol {
public:
    DuTagSymbol(const dbginfo::PaType* type, std::string name) : DuTypeNameSymbol(type), name_(std::move(name)) {}
    std::string GetQualifiedName() const override { return name_; }
    std::string GetName() const override { return name_; }

private:
    std::string name_;
};
