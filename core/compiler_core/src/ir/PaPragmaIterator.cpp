#include "core/compiler_core/src/ir/PaPragmaIterator.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/ir/PaPragmas.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {

PaPragmaIterator::PaPragmaIterator(const fe::Entity& entity, const fe::TypeRecord* parentClass)
    : entity_(&entity), parentClass_(parentClass),
      current_(fe::FindAssociatedPragma(entity, nullptr, parentClass)) {}

void PaPragmaIterator::Next() {
    if (current_ != nullptr)
        current_ = fe::FindAssociatedPragma(*entity_, current_, parentClass_);
}

std::string PaPragmaIterator::Type() const {
    // Should the assertion return, the null test below still yields an empty result.
    GeAssert(current_ != nullptr, "Type() called on done pragma iterator");
    return current_ == nullptr ? std::string() : PaPragmaKindName(current_->kind);
}

std::string PaPragmaIterator::Content() const {
    GeAssert(current_ != nullptr, "Content() called on done pragma iterator");
    return current_ == nullptr ? std::string() : current_->text;
}

DiSourceRange PaPragmaIterator::SourceRange() const {
    GeAssert(current_ != nullptr, "SourceRange() called on done pragma iterator");
    return current_ == nullptr ? DiSourceRange() : PaRange(&current_->position, nullptr);
}

}  // namespace quillc
