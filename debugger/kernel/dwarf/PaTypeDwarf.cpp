#include "debugger/kernel/dwarf/PaTypeDwarf.h"

#include <ostream>

#include "debugger/kernel/dwarf/PaTypeImplDwarf.h"

namespace dbginfo {

namespace PaTypeDwarf {

const PaType* TypeRef::Type() const { return cell_ ? cell_->type->Type() : nullptr; }

bool TypeRef::Missing() const { return !cell_ || cell_->type->IsNonexistent(); }

void Declarator::AddLeft(const std::string& text, bool spaced) {
    if (pieces_.empty()) {
        pieces_.push_back(text);
        needsParentheses_ = spaced;
        return;
    }
    pieces_.push_front(spaced && !startsWithSuffix_ ? text + " " : text);
    needsParentheses_ = true;
    startsWithSuffix_ = false;
}

void Declarator::Parenthesize() {
    if (!needsParentheses_) return;
    pieces_.push_front("(");
    pieces_.push_back(")");
    needsParentheses_ = false;
    startsWithSuffix_ = false;
}

void Declarator::AddSuffix(const std::string& text) {
    if (pieces_.empty()) startsWithSuffix_ = true;
    pieces_.push_back(text);
    needsParentheses_ = false;
}

void Declarator::Write(std::ostream& stream) const {
    for (const std::string& piece : pieces_) stream << piece;
}

const PaDataType* Field::Type() const {
    const PaType* facade = type.Type();
    return facade ? facade->AsDataType() : nullptr;
}

const PaDataType* Field::AsBase(bool& isVirtualBase, int& access) const {
    isVirtualBase = isVirtual;
    access = static_cast<int>(accessibility);
    return base ? Type() : nullptr;
}

}  // namespace PaTypeDwarf

}  // namespace dbginfo
