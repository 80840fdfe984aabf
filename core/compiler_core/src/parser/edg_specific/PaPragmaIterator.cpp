#include "core/compiler_core/src/parser/edg_specific/PaPragmaIterator.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/parser/edg_specific/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace {

// The registered name of a pragma's kind. A kept pragma's text starts with the name it was
// written with, which is the registration of its kind; a pragma of no registered kind is "none".
std::string KindName(const fe::PragmaRecord& pragma) {
    if (pragma.kind == 0)
        return "none";
    const std::string& text = pragma.text;
    const std::size_t start = text.find_first_not_of(" \t");
    const std::size_t end = text.find_first_of(" \t=(", start);
    const std::string written = start == std::string::npos ? std::string() : text.substr(start, end - start);
    const fe::PragmaRegistration* registration = fe::FindPragma(written);
    // The number is compared too, since the first word may be registered for another kind than the
    // one the record carries.
    if (registration != nullptr && registration->number == pragma.kind)
        return registration->name;
    return "none";
}

}  // namespace

PaPragmaIterator::PaPragmaIterator(const fe::Entity& entity, const fe::TypeRecord* parentClass)
    : entity_(&entity), parentClass_(parentClass),
      current_(fe::FindAssociatedPragma(entity, nullptr, parentClass)) {}

void PaPragmaIterator::Next() {
    if (current_ != nullptr)
        current_ = fe::FindAssociatedPragma(*entity_, current_, parentClass_);
}

std::string PaPragmaIterator::Type() const {
    GeAssert(current_ != nullptr, "Type() called on done pragma iterator");
    return current_ == nullptr ? std::string() : KindName(*current_);
}

std::string PaPragmaIterator::Content() const {
    GeAssert(current_ != nullptr, "Content() called on done pragma iterator");
    return current_ == nullptr ? std::string() : current_->text;
}

DiSourceRange PaPragmaIterator::SourceRange() const {
    GeAssert(current_ != nullptr, "SourceRange() called on done pragma iterator");
    return current_ == nullptr ? DiSourceRange() : PaRange(&current_->position, nullptr);
}
