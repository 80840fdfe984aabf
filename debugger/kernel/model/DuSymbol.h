#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DuValue.h"

class DuContext;
class DuTypeNameSymbol;
class DuTypedefSymbol;
class DuEnumTagSymbol;
class DuStructUnionTagSymbol;
class DuVariableSymbol;
class DuAsmVariableSymbol;
class DuAsmLabelSymbol;
class DuCVariableSymbol;
class DuConstantSymbol;
class DuEnumSymbol;
class DuFunctionSymbol;
class DuAsmConstantSymbol;
namespace dbginfo {
class PaSymbol;
class PaType;
}  // namespace dbginfo

// The kernel's one view of every named thing of the loaded program, whatever format described
// it: type names, variables, functions, constants, labels and registers. A symbol answers by
// asking its object-format symbol (when it has one), the current model or the processor
// descriptor. The cast operations tell the kinds apart without RTTI, as the kernel's clients
// expect; each answers this exactly for the classes of its kind.
class DuSymbol {
public:
    // Selects the symbols of one kind: the kernel's kind numbers 0 (every symbol) to 12.
    class Filter {
    public:
        virtual ~Filter() = default;
        virtual std::int32_t Kind() const = 0;
        // The symbol as the filter's class, or null when it is of another kind.
        virtual const DuSymbol* Cast(const DuSymbol* symbol) const = 0;
    };

    explicit DuSymbol(const dbginfo::PaType* type = nullptr) : type_(type) {}
    DuSymbol(const DuSymbol&) = delete;
    DuSymbol& operator=(const DuSymbol&) = delete;
    virtual ~DuSymbol() = default;

    virtual const DuSymbol* AsSymbol() const { return this; }
    virtual const DuTypeNameSymbol* AsTypeNameSymbol() const { return nullptr; }
    virtual const DuTypedefSymbol* AsTypedefSymbol() const { return nullptr; }
    virtual const DuEnumTagSymbol* AsEnumTagSymbol() const { return nullptr; }
    virtual const DuStructUnionTagSymbol* AsStructUnionTagSymbol() const { return nullptr; }
    virtual const DuVariableSymbol* AsVariableSymbol() const { return nullptr; }
    virtual const DuAsmVariableSymbol* AsAsmVariableSymbol() const { return nullptr; }
    virtual const DuAsmLabelSymbol* AsAsmLabelSymbol() const { return nullptr; }
    virtual const DuCVariableSymbol* AsCVariableSymbol() const { return nullptr; }
    virtual const DuConstantSymbol* AsConstantSymbol() const { return nullptr; }
    virtual const DuEnumSymbol* AsEnumSymbol() const { return nullptr; }
    virtual const DuFunctionSymbol* AsFunctionSymbol() const { return nullptr; }
    virtual const DuAsmConstantSymbol* AsAsmConstantSymbol() const { return nullptr; }

    // The names of the object-format symbol; empty without one.
    virtual std::string GetQualifiedName() const;
    virtual std::string GetName() const;
    virtual const dbginfo::PaType* GetType() const { return type_; }
    virtual bool GetLocationIn(const DuContext* context, DcLocation& location) const;
    // The module of the object-format symbol, as the current model names it; "<no module>"
    // without one.
    virtual std::string GetModuleName() const;
    virtual bool IsAbsoluteEntry() const { return false; }
    // The symbol's value in a context, whole or a part of `partType` at a byte offset, and the
    // writes back. The base has no value: each throws the sub-expression error 5.
    virtual void GetValueIn(DuValue& out, const DuContext& context) const;
    virtual void ReadPart(DuValue& out, const DuContext& context, const dbginfo::PaType* partType, std::uint32_t offset) const;
    virtual void Read(DuValue& out, const DuContext& context) const;
    virtual void WritePart(const dbginfo::PaType* partType, std::uint32_t offset, const DuContext& context,
                           const DuValue& value) const;
    virtual void Write(const DuContext& context, const DuValue& value) const;
    virtual const dbginfo::PaSymbol* GetPaSymbol() const { return nullptr; }

    // The location without a context: cleared first.
    bool GetLocation(DcLocation& location) const;

    // The symbol registered for an object-format symbol; null when none is (an empty entry is
    // made then, as the kernel's look-ups expect).
    static const DuSymbol* FromPaSymbol(const dbginfo::PaSymbol* symbol);
    // A new symbol for an object-format symbol: a C variable, a function, a typedef or an
    // assembler label (of the current model's int); null for anything else.
    static std::unique_ptr<DuSymbol> Create(const dbginfo::PaSymbol* symbol);

protected:
    // Symbols built over an object-format symbol enter themselves here, and leave on
    // destruction, so that a look-up never answers a destroyed symbol.
    void Register(const dbginfo::PaSymbol* symbol);
    void Unregister(const dbginfo::PaSymbol* symbol);

private:
    const dbginfo::PaType* type_;
};

// The process-wide filter of a kind: kinds 1 to 12 select their class, 0 and any other number
// every symbol.
const DuSymbol::Filter& DuSymbolFilterForKind(std::int32_t kind);
