#include "core/compiler_core/src/optimizer/GoVar.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/parser/edg_specific/PaSymbol.h"
#include "core/compiler_core/src/parser/edg_specific/PaType.h"

void GoVarConcrete::SetScope(GoScope* scope) {
    if (symbol_ == nullptr || scope == nullptr)
        scope_ = nullptr;
    else if (scope_ == nullptr)
        scope_ = scope;
}

GoVarTab::GoVarTab() {
    auto* null = new GoVarConcrete(nullptr, 0, quillc::PaVoidType::Instance(), 0, false);
    all_.push_back(null);
    numbered_.push_back(null);
}

GoVarTab::~GoVarTab() {
    for (GoVarConcrete* variable : all_)
        delete variable;
}

GoVar* GoVarTab::At(std::uint32_t index) const {
    GeAssert(index < Size(), "GoVarTab index out of range");
    return index < Size() ? numbered_[index] : nullptr;
}

GoVar* GoVarTab::Lookup(quillc::PaSymbol* symbol, std::uint32_t index) const {
    auto range = bySymbol_.equal_range(symbol);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->Index() == index)
            return it->second;
    }
    return nullptr;
}

GoVar* GoVarTab::CreateVariable(quillc::PaSymbol* symbol, std::uint32_t index) {
    if (GoVar* existing = Lookup(symbol, index))
        return existing;
    quillc::PaVariableSymbol* variable = symbol != nullptr ? symbol->AsVariableSymbol() : nullptr;
    if (variable == nullptr)
        GoInternalError("CreateVariable", "Not a variable");
    auto* created = new GoVarConcrete(symbol, index, symbol != nullptr ? symbol->Type() : nullptr,
                                      static_cast<std::int32_t>(Size()),
                                      variable != nullptr && variable->AddressTaken());
    all_.push_back(created);
    bySymbol_.emplace(symbol, created);
    numbered_.push_back(created);
    return created;
}

GoVar* GoVarTab::CreateTemporary(quillc::PaType* type) {
    auto* created = new GoVarConcrete(nullptr, 0, type, -1, false);
    all_.push_back(created);
    return created;
}

void GoVarTab::NumberTemporary(GoVar* variable) {
    auto* concrete = static_cast<GoVarConcrete*>(variable);
    GeAssert(!concrete->IsNumbered(), "GoVarTab not a temporary");
    if (concrete->IsNumbered())
        return;
    concrete->SetNumber(static_cast<std::int32_t>(Size()));
    numbered_.push_back(concrete);
}
