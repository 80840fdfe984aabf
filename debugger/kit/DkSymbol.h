#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkType.h"

class DkContext;
class DkValue;

class DkTypeNameSymbol;
class DkTypedefSymbol;
class DkEnumTagSymbol;
class DkStructUnionTagSymbol;
class DkVariableSymbol;
class DkAsmVariableSymbol;
class DkCVariableSymbol;
class DkConstantSymbol;
class DkEnumSymbol;
class DkFunctionSymbol;
class DkAsmLabelSymbol;
class DkAsmConstantSymbol;

// A symbol of the loaded program (a variable, function, constant, type name, assembler label or
// register) as the kernel holds it. The kernel owns its symbols while the debug information is
// loaded, so copies share the handle and nothing is freed; a null handle means "no symbol" and
// every caller tests it. Handles do not survive the load of another application. The typed
// views ask the kernel whether the symbol is of their kind: a view of another kind holds no
// handle.
class DkSymbol {
public:
    // The kernel's kind code of the class: 0 selects every symbol.
    static constexpr std::uint32_t kKind = 0;

    DkSymbol() = default;
    explicit DkSymbol(DkSymbolHandle* handle) : handle_(handle) {}
    // The symbol of any kind that `name` denotes in the context; none when nothing matches.
    DkSymbol(const std::string& name, const DkContext& context) : DkSymbol(Lookup(name, kKind, context)) {}
    virtual ~DkSymbol() = default;

    DkTypeNameSymbol AsTypeNameSymbol() const;
    DkTypedefSymbol AsTypedefSymbol() const;
    DkEnumTagSymbol AsEnumTagSymbol() const;
    DkStructUnionTagSymbol AsStructUnionTagSymbol() const;
    DkVariableSymbol AsVariableSymbol() const;
    DkAsmVariableSymbol AsAsmVariableSymbol() const;
    DkAsmLabelSymbol AsAsmLabelSymbol() const;
    DkCVariableSymbol AsCVariableSymbol() const;
    DkConstantSymbol AsConstantSymbol() const;
    DkEnumSymbol AsEnumSymbol() const;
    DkFunctionSymbol AsFunctionSymbol() const;
    DkAsmConstantSymbol AsAsmConstantSymbol() const;

    DkCType GetType() const;
    std::string GetFullName() const;
    std::string GetName() const;
    DkSymbolHandle* GetHandle() const { return handle_; }
    // The location in the context; `location` is untouched on false.
    bool GetLocationIn(DcLocation& location, const DkContext& context) const;
    // The same in the kernel's current context.
    bool GetLocation(DcLocation& location) const;
    std::string GetModuleName() const;
    // True only for the labels of the module of absolute entries, which the trace passes over.
    bool IsValid() const;

    // Every symbol, and those named `name`, in the kernel's order; `out` is emptied first.
    static std::uint32_t GetAll(std::vector<DkSymbol>& out) { return Collect(nullptr, kKind, out); }
    static std::uint32_t FindByName(const std::string& name, std::vector<DkSymbol>& out) {
        return Collect(name.c_str(), kKind, out);
    }
    // The symbols at a target location, appended.
    static std::uint32_t FindAtLocation(std::vector<DkSymbol>& out, const DcLocation& location);
    // The nearest location of the current debug information that has symbols: the given one
    // itself unless `exclusive`, else the nearest before it (`backwards`) or after it. `found`
    // is untouched on false.
    static bool FindNearbySymbolLocation(const DcLocation& location, bool backwards, bool exclusive, DcLocation& found);

protected:
    static DkSymbolHandle* Lookup(const std::string& name, std::uint32_t kind, const DkContext& context);
    static DkSymbolHandle* Cast(DkSymbolHandle* handle, std::uint32_t kind);
    // The symbols of a kind (all of them when `name` is null) as objects of T.
    template <class T>
    static std::uint32_t Collect(const char* name, std::uint32_t kind, std::vector<T>& out) {
        out.clear();
        for (DkSymbolHandle* handle : Handles(name, kind)) out.emplace_back(handle);
        return static_cast<std::uint32_t>(out.size());
    }
    // The value operations of the variable and constant classes.
    std::uint16_t ValueIn(DkValue& value, const DkContext& context) const;

private:
    static std::vector<DkSymbolHandle*> Handles(const char* name, std::uint32_t kind);

    DkSymbolHandle* handle_ = nullptr;
};

// What every symbol class repeats with its own kind code: name look-up and the searches by kind
// and by name, answering objects of the class.
template <std::uint32_t Kind, class Self, class Base>
class DkSymbolOfKind : public Base {
public:
    static constexpr std::uint32_t kKind = Kind;
    DkSymbolOfKind() = default;
    explicit DkSymbolOfKind(DkSymbolHandle* handle) : Base(handle) {}
    DkSymbolOfKind(const std::string& name, const DkContext& context) : Base(DkSymbol::Lookup(name, Kind, context)) {}

    static std::uint32_t GetAll(std::vector<Self>& out) { return DkSymbol::Collect(nullptr, Kind, out); }
    static std::uint32_t FindByName(const std::string& name, std::vector<Self>& out) {
        return DkSymbol::Collect(name.c_str(), Kind, out);
    }
};

class DkTypeNameSymbol : public DkSymbolOfKind<1, DkTypeNameSymbol, DkSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
};

class DkTypedefSymbol : public DkSymbolOfKind<2, DkTypedefSymbol, DkSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
};

class DkEnumTagSymbol : public DkSymbolOfKind<3, DkEnumTagSymbol, DkSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
};

class DkStructUnionTagSymbol : public DkSymbolOfKind<4, DkStructUnionTagSymbol, DkSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
};

// A symbol with contents in the target.
class DkVariableSymbol : public DkSymbolOfKind<5, DkVariableSymbol, DkSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
    // The contents in the context as a fresh value of it: the kernel's status.
    std::uint16_t GetValueIn(DkValue& value, const DkContext& context) const { return ValueIn(value, context); }
    // The same in the kernel's current context.
    std::uint16_t GetValue(DkValue& value) const;
};

// A register of the processor by name; each reader answers one field of the processor
// descriptor's description of it (the field of an empty description when there is none).
class DkAsmVariableSymbol : public DkSymbolOfKind<6, DkAsmVariableSymbol, DkVariableSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
    std::string GetRegisterDisplayText() const;
    DcLocation GetRegisterStart() const;
    DcLocation GetRegisterEnd() const;
    std::uint16_t GetRegisterBitCount() const;
    std::uint16_t GetRegisterSizeInBits() const;
    std::uint16_t GetRegisterDisplayBase() const;
    bool IsRegisterReadOnly() const;
    bool IsRegisterWriteOnly() const;
    bool RegisterHasBitMask() const;
    std::uint64_t GetRegisterResetValue() const;

private:
    DkRegisterInfo Describe() const;
};

class DkCVariableSymbol : public DkSymbolOfKind<7, DkCVariableSymbol, DkVariableSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
    // Whether the variable has static storage, and where (when `location` is given).
    bool GetStaticLocation(DcLocation* location) const;
    // Whether the variable's type is volatile-qualified.
    bool IsVolatile() const;
};

class DkAsmLabelSymbol : public DkSymbolOfKind<11, DkAsmLabelSymbol, DkVariableSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
};

// A symbol whose value is fixed: an enumerator, a function, an assembler constant.
class DkConstantSymbol : public DkSymbolOfKind<8, DkConstantSymbol, DkSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
    std::uint16_t GetValueIn(DkValue& value, const DkContext& context) const { return ValueIn(value, context); }
    std::uint16_t GetValue(DkValue& value) const;
};

class DkEnumSymbol : public DkSymbolOfKind<9, DkEnumSymbol, DkConstantSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
};

class DkFunctionSymbol : public DkSymbolOfKind<10, DkFunctionSymbol, DkConstantSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
};

// Every function symbol of the loaded program's debug information; the vector is emptied first.
inline std::uint32_t DkGetFunctionSymbols(std::vector<DkFunctionSymbol>& out) { return DkFunctionSymbol::GetAll(out); }

class DkAsmConstantSymbol : public DkSymbolOfKind<12, DkAsmConstantSymbol, DkConstantSymbol> {
public:
    using DkSymbolOfKind::DkSymbolOfKind;
};
