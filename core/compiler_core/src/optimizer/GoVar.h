#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "core/compiler_core/src/ir/PooledObject.h"

namespace quillc {
class PaSymbol;
class PaType;
}  // namespace quillc

class GoFunctionOptimizer;
class GoScope;

// Storage as the optimizer sees it: a program variable of one inline instance, or a
// compiler temporary.
class GoVar : public quillc::PooledObject {
public:
    virtual ~GoVar() = default;
    virtual quillc::PaSymbol* Symbol() const = 0;
    virtual std::uint32_t Index() const = 0;
    virtual quillc::PaType* Type() const = 0;
    virtual bool IsNumbered() const = 0;
    virtual std::int32_t Number() const = 0;
    virtual bool AddressTaken() const = 0;
    virtual std::string Name() const { return {}; }
    virtual void SetScope(GoScope* scope) = 0;
    virtual GoScope* Scope() const = 0;
};

class GoVarConcrete final : public GoVar {
public:
    GoVarConcrete(quillc::PaSymbol* symbol, std::uint32_t index, quillc::PaType* type, std::int32_t number,
                  bool addressTaken)
        : symbol_(symbol), index_(index), type_(type), number_(number), addressTaken_(addressTaken) {}
    quillc::PaSymbol* Symbol() const override { return symbol_; }
    std::uint32_t Index() const override { return index_; }
    quillc::PaType* Type() const override { return type_; }
    bool IsNumbered() const override { return number_ != -1; }
    std::int32_t Number() const override { return number_; }
    bool AddressTaken() const override { return addressTaken_; }
    void SetScope(GoScope* scope) override;
    GoScope* Scope() const override { return scope_; }

    void SetNumber(std::int32_t number) { number_ = number; }
    void SetAddressTaken(bool taken) { addressTaken_ = taken; }

private:
    quillc::PaSymbol* symbol_;
    std::uint32_t index_;
    quillc::PaType* type_;
    std::int32_t number_;
    bool addressTaken_;
    GoScope* scope_ = nullptr;
};

// The variables of one function: made, found by (symbol, inline instance), numbered and owned.
class GoVarTab {
public:
    GoVarTab();
    GoVarTab(const GoVarTab&) = delete;
    GoVarTab& operator=(const GoVarTab&) = delete;
    ~GoVarTab();

    std::uint32_t Size() const { return static_cast<std::uint32_t>(numbered_.size()); }
    GoVar* At(std::uint32_t index) const;
    GoVar* Lookup(quillc::PaSymbol* symbol, std::uint32_t index) const;
    GoVar* CreateVariable(quillc::PaSymbol* symbol, std::uint32_t index);
    GoVar* CreateTemporary(quillc::PaType* type);
    void NumberTemporary(GoVar* variable);
    // Numbers the variables densely from 1 in creation order, leaving without a number the
    // temporaries that no node uses or that live within one block after their one store; sets
    // the address-taken flags from the function's trees.
    void Renumber(GoFunctionOptimizer& function);
    // Every variable in creation order, the null variable first.
    const std::vector<GoVarConcrete*>& All() const { return all_; }

private:
    std::multimap<quillc::PaSymbol*, GoVarConcrete*, std::less<quillc::PaSymbol*>,
                  quillc::PoolAllocator<std::pair<quillc::PaSymbol* const, GoVarConcrete*>>>
        bySymbol_;
    std::vector<GoVarConcrete*, quillc::PoolAllocator<GoVarConcrete*>> numbered_;
    std::vector<GoVarConcrete*> all_;
};
