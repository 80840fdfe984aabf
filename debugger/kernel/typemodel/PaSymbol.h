#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"

class DuScopeMembers;

namespace dbginfo {

class PaType;
class PaStructureType;
class PaDataSymbol;
class PaVariableSymbol;
class PaFunctionSymbol;
class PaTypedefSymbol;
class PaSymbolExpanded;
class PaVariableSymbolExpanded;
class PaFunctionSymbolExpanded;

// The kernel's symbol interfaces. The debug readers implement them (the object-format symbols
// and the DWARF symbols) and their symbol tables own the symbols; the debug-information model
// only looks at them. The interfaces form one family and are kept together here. They derive
// virtually, so that a reader's symbol class can answer several of them (a variable is a
// PaSymbolExpanded and a PaVariableSymbolExpanded) over one PaSymbol.

// Iterator over the pragmas associated with a symbol (the debugger's symbols have none).
class PaPragmaIterator {
public:
    virtual ~PaPragmaIterator() = default;
    virtual bool Done() const = 0;
    virtual void Next() = 0;
    virtual std::string Type() const = 0;
    virtual std::string Content() const = 0;
    virtual DiSourceRange SourceRange() const = 0;
};

class PaSymbol {
public:
    virtual ~PaSymbol() = default;

    // The symbol's view of that kind, or null. No symbol of the debugger is a label symbol.
    virtual PaDataSymbol* AsDataSymbol() { return nullptr; }
    virtual const PaDataSymbol* AsDataSymbol() const { return nullptr; }
    virtual PaVariableSymbol* AsVariableSymbol() { return nullptr; }
    virtual const PaVariableSymbol* AsVariableSymbol() const { return nullptr; }
    virtual PaFunctionSymbol* AsFunctionSymbol() { return nullptr; }
    virtual const PaFunctionSymbol* AsFunctionSymbol() const { return nullptr; }
    virtual PaSymbol* AsLabelSymbol() { return nullptr; }
    virtual const PaSymbol* AsLabelSymbol() const { return nullptr; }
    virtual PaTypedefSymbol* AsTypedefSymbol() { return nullptr; }
    virtual const PaTypedefSymbol* AsTypedefSymbol() const { return nullptr; }

    virtual const PaType* Type() const = 0;
    // Not declared in a block scope.
    virtual bool IsGlobal() const = 0;
    // Internal linkage or static storage.
    virtual bool IsStatic() const = 0;
    virtual bool IsExternal() const = 0;
    // The name with its scopes and, for functions, the parameter list.
    virtual std::string QualifiedName() const = 0;
    virtual std::string Name() const = 0;
    virtual bool IsUnnamed() const = 0;
    virtual bool IsDefinition() const = 0;
    virtual bool HasExtraProperty() const = 0;
    virtual void Declare(std::ostream& stream) const = 0;
    virtual DiSourceRange FirstSourceRange() const = 0;
    virtual DiSourceRange SecondSourceRange() const = 0;
    virtual std::string VariableAttributeName(std::uint32_t attribute) const = 0;
    virtual std::string FunctionAttributeName(std::uint32_t attribute) const = 0;
    virtual bool HasAssociatedPragmas() const = 0;
    // Asked only when HasAssociatedPragmas holds.
    virtual std::unique_ptr<PaPragmaIterator> AssociatedPragmas() const = 0;
    virtual const PaSymbolExpanded* Expanded() const = 0;
};

// The further questions of every symbol; a symbol that implements them answers Expanded with
// itself.
class PaSymbolExpanded : public virtual PaSymbol {
public:
    const PaSymbolExpanded* Expanded() const override { return this; }

    // 0 public, 1 protected, 2 private.
    virtual int Access() const = 0;
    // The class in which the symbol is declared, or null.
    virtual const PaStructureType* EnclosingClass() const = 0;
    // The block in which the symbol is declared, or null.
    virtual const DuScopeMembers* EnclosingBlock() const = 0;
    // Declared in a block scope: a function's local or parameter.
    virtual bool IsLocal() const = 0;
};

class PaDataSymbol : public virtual PaSymbol {
public:
    PaDataSymbol* AsDataSymbol() override { return this; }
    const PaDataSymbol* AsDataSymbol() const override { return this; }

    virtual void SetType(const PaType* type) = 0;
    virtual std::uint64_t Size() const = 0;
    virtual std::uint32_t Alignment() const = 0;
    virtual bool IsLocal() const = 0;
    virtual bool IsParameter() const = 0;
    // The object lives in static memory.
    virtual bool HasStaticStorage() const = 0;
    // Not a function.
    virtual bool IsObject() const = 0;
    virtual bool HasInitializer() const = 0;
};

// The view of a variable answered by its second Expanded operation, here VariableExpanded (the
// name Expanded belongs to every symbol's own view).
class PaVariableSymbol : public virtual PaDataSymbol {
public:
    PaVariableSymbol* AsVariableSymbol() override { return this; }
    const PaVariableSymbol* AsVariableSymbol() const override { return this; }

    virtual bool HasAttribute(std::uint16_t attribute) const = 0;
    virtual void SetAttribute(std::uint16_t attribute) = 0;
    virtual void ClearAttribute(std::uint16_t attribute) = 0;
    virtual std::uint32_t AttributeCount() const = 0;
    // The hidden object of an anonymous union.
    virtual bool IsAnonymousUnion() const = 0;
    virtual bool IsConstant() const = 0;
    virtual bool IsStringLiteral() const = 0;
    virtual bool IsLocated() const = 0;
    virtual std::uint64_t Location() const = 0;
    virtual void SetLocation(bool located, std::uint64_t location) = 0;
    virtual std::string LocationString() const = 0;
    virtual void SetLocationString(const std::string& text) = 0;
    virtual bool HasAttributeNoInit() const = 0;
    virtual void ClearAttributeNoInit() = 0;
    virtual void SetAttributeNoInit() = 0;
    virtual bool HasAttributeRoot() const = 0;
    virtual void ClearAttributeRoot() = 0;
    virtual void SetAttributeRoot() = 0;
    virtual bool AddressTaken() const = 0;
    virtual bool IsOkToDelete() const = 0;
    virtual const PaVariableSymbolExpanded* VariableExpanded() const = 0;
};

class PaVariableSymbolExpanded : public virtual PaVariableSymbol {
public:
    const PaVariableSymbolExpanded* VariableExpanded() const override { return this; }

    virtual bool IsArtificial() const = 0;
    virtual bool IsThisParameter() const = 0;
};

// The view of a function answered by its second Expanded operation, here FunctionExpanded.
class PaFunctionSymbol : public virtual PaSymbol {
public:
    PaFunctionSymbol* AsFunctionSymbol() override { return this; }
    const PaFunctionSymbol* AsFunctionSymbol() const override { return this; }

    virtual void SetType(const PaType* type) = 0;
    virtual bool IsMain() const = 0;
    virtual bool IsStaticInitializer() const = 0;
    virtual bool HasAttribute(std::uint16_t attribute) const = 0;
    virtual void SetAttribute(std::uint16_t attribute) = 0;
    virtual void ClearAttribute(std::uint16_t attribute) = 0;
    virtual std::uint32_t AttributeCount() const = 0;
    virtual bool IsLocated() const = 0;
    virtual std::uint64_t Location() const = 0;
    virtual void SetLocation(bool located, std::uint64_t location) = 0;
    virtual std::string LocationString() const = 0;
    virtual void SetLocationString(const std::string& text) = 0;
    virtual bool HasExtraFunctionPropertyA() const = 0;
    virtual std::vector<std::uint64_t> Vector() const = 0;
    virtual void SetVector(const std::vector<std::uint64_t>& vector) = 0;
    virtual bool IsIntrinsic() const = 0;
    virtual void SetIntrinsic() = 0;
    virtual void ClearIntrinsic() = 0;
    virtual bool HasAttributeIntrinsicTarget(std::uint32_t& intrinsic) const = 0;
    virtual bool HasAttributeRootFunction() const = 0;
    virtual void SetAttributeRootFunction() = 0;
    virtual void ClearAttributeRootFunction() = 0;
    virtual bool HasAttributeNoReturn() const = 0;
    virtual void SetAttributeNoReturn() = 0;
    virtual void ClearAttributeNoReturn() = 0;
    virtual bool HasExtraFunctionPropertyB() const = 0;
    virtual std::uint32_t MemoryForTemps() const = 0;
    virtual bool IsInline() const = 0;
    virtual bool IsForcedInline() const = 0;
    virtual bool IsOkToDelete() const = 0;
    virtual bool IsOkToInline() const = 0;
    virtual std::uint32_t ExtraFunctionValue() const { return 0; }
    virtual const PaFunctionSymbolExpanded* FunctionExpanded() const = 0;
};

class PaFunctionSymbolExpanded : public virtual PaFunctionSymbol {
public:
    const PaFunctionSymbolExpanded* FunctionExpanded() const override { return this; }

    // No signature type was recorded for the function.
    virtual bool HasNoSignature() const = 0;
    // 0 none, 1 constructor, 2 destructor, 3 operator, 4 conversion operator.
    virtual int SpecialMemberKind() const = 0;
    virtual bool IsExplicit() const = 0;
    virtual bool HasThis() const = 0;
    virtual bool IsVirtual() const = 0;
    virtual bool IsArtificial() const = 0;
};

class PaTypedefSymbol : public virtual PaSymbol {
public:
    PaTypedefSymbol* AsTypedefSymbol() override { return this; }
    const PaTypedefSymbol* AsTypedefSymbol() const override { return this; }

    // The type the typedef stands for, or null when that type is itself given through another
    // typedef.
    const PaType* AliasedType() const;
};

// A label of assembler source: a place in a memory zone, without a type of its own.
class PaAsmSymbol : public virtual PaSymbol {
public:
    struct ZoneAddressValue {
        std::uint32_t zone;
        std::uint32_t address;
    };
    virtual ZoneAddressValue ZoneAddress() const = 0;
};

// The questions of the expanded views, asked of any symbol. A symbol that stands in for another
// (a proxy) answers its own view operations through these, on the symbol it stands for.
const PaType* PaSymbolType(const PaSymbol& symbol);
// The typedef symbol through which the symbol's type is given, or null.
const PaSymbol* PaSymbolTypedef(const PaSymbol& symbol);
bool PaSymbolHasTypedef(const PaSymbol& symbol);
int PaSymbolAccess(const PaSymbol& symbol);
const PaStructureType* PaSymbolEnclosingClass(const PaSymbol& symbol);
const DuScopeMembers* PaSymbolEnclosingBlock(const PaSymbol& symbol);
bool PaSymbolIsLocal(const PaSymbol& symbol);

const PaType* PaFunctionSymbolType(const PaFunctionSymbol& symbol);
bool PaFunctionSymbolHasNoSignature(const PaFunctionSymbol& symbol);
int PaFunctionSymbolSpecialMemberKind(const PaFunctionSymbol& symbol);
bool PaFunctionSymbolIsExplicit(const PaFunctionSymbol& symbol);
bool PaFunctionSymbolHasThis(const PaFunctionSymbol& symbol);
bool PaFunctionSymbolIsVirtual(const PaFunctionSymbol& symbol);
bool PaFunctionSymbolIsArtificial(const PaFunctionSymbol& symbol);

bool PaVariableSymbolIsArtificial(const PaVariableSymbol& symbol);
bool PaVariableSymbolIsThisParameter(const PaVariableSymbol& symbol);

// Reports "Not supported - " and the operation through the internal-error handler, then
// abandons the query with PaNotSupported (when the handler itself returns).
class PaNotSupported : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
[[noreturn]] void PaSymbolNotSupported(const char* operation);

// The symbol's function view, or null (the symbol must not be null).
const PaFunctionSymbol* PaSymbolAsFunction(const PaSymbol* symbol);

}  // namespace dbginfo
