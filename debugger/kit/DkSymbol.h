#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"

// A symbol of the loaded program as the kernel holds it. The kernel owns its symbols while the
// debug information is loaded, so copies share the handle and nothing is freed; a null handle
// means "no symbol" and every caller tests it. The typed views ask the kernel whether the
// symbol is of their kind.
class DkAsmLabelSymbol;
class DkCVariableSymbol;
class DkFunctionSymbol;
class DkVariableSymbol;

class DkSymbol {
public:
    static constexpr std::uint32_t kKind = 0;
    DkSymbol() = default;
    explicit DkSymbol(DkSymbolHandle* handle) : handle_(handle) {}
    // The one symbol of this class's kind that `name` denotes in the context (null: current).
    DkSymbol(const std::string& name, DkContextHandle* context) : DkSymbol(Lookup(name, kKind, context)) {}
    virtual ~DkSymbol() = default;

    DkSymbolHandle* GetHandle() const { return handle_; }
    DkVariableSymbol AsVariableSymbol() const;
    DkCVariableSymbol AsCVariableSymbol() const;
    DkFunctionSymbol AsFunctionSymbol() const;
    DkAsmLabelSymbol AsAsmLabelSymbol() const;
    std::string GetFullName() const;
    std::string GetName() const;
    std::string GetModuleName() const;
    // True only for the labels of the module of absolute entries.
    bool IsValid() const;
    // The location in the context (null: the current one); `location` is untouched on false.
    bool GetLocationIn(dkit::DcLocation& location, DkContextHandle* context) const;
    bool GetLocation(dkit::DcLocation& location) const { return GetLocationIn(location, nullptr); }

protected:
    static DkSymbolHandle* Lookup(const std::string& name, std::uint32_t kind, DkContextHandle* context);
    static DkSymbolHandle* Cast(DkSymbolHandle* handle, std::uint32_t kind);
    // The handles of the symbols of a kind (all of them when `name` is null).
    static std::vector<DkSymbolHandle*> Find(const char* name, std::uint32_t kind);

    template <typename T>
    friend std::uint32_t DkFindSymbolsByName(const std::string& name, std::vector<T>& out);
    template <typename T>
    friend std::uint32_t DkGetAllSymbols(std::vector<T>& out);

private:
    DkSymbolHandle* handle_ = nullptr;
};

// One class per kernel kind code; a class's name look-up and searches use its code.
template <std::uint32_t Kind, typename Base>
class DkSymbolOfKind : public Base {
public:
    static constexpr std::uint32_t kKind = Kind;
    DkSymbolOfKind() = default;
    explicit DkSymbolOfKind(DkSymbolHandle* handle) : Base(handle) {}
    DkSymbolOfKind(const std::string& name, DkContextHandle* context)
        : Base(DkSymbol::Lookup(name, Kind, context)) {}
};

class DkValue;
class DkVariableSymbol : public DkSymbolOfKind<5, DkSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
    // The variable's contents in the context (null: the current one) as a fresh value; the
    // kernel's status.
    std::uint16_t GetValue(DkValue& value, DkContextHandle* context = nullptr) const;
};
class DkCVariableSymbol : public DkSymbolOfKind<7, DkVariableSymbol> {
    using DkSymbolOfKind::DkSymbolOfKind;
};
class DkAsmLabelSymbol : public DkSymbolOfKind<11, DkVariableSymbol> {
    using DkSymbolOfKind::DkSymbolOfKind;
};
class DkConstantSymbol : public DkSymbolOfKind<8, DkSymbol> {
    using DkSymbolOfKind::DkSymbolOfKind;
};
class DkFunctionSymbol : public DkSymbolOfKind<10, DkConstantSymbol> {
    using DkSymbolOfKind::DkSymbolOfKind;
};

// The symbols of T's kind named `name`, in the kernel's order; `out` is emptied first.
template <typename T>
std::uint32_t DkFindSymbolsByName(const std::string& name, std::vector<T>& out) {
    out.clear();
    for (DkSymbolHandle* h : DkSymbol::Find(name.c_str(), T::kKind)) out.emplace_back(h);
    return static_cast<std::uint32_t>(out.size());
}
template <typename T>
std::uint32_t DkGetAllSymbols(std::vector<T>& out) {
    out.clear();
    for (DkSymbolHandle* h : DkSymbol::Find(nullptr, T::kKind)) out.emplace_back(h);
    return static_cast<std::uint32_t>(out.size());
}
