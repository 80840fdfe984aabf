#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/ir/PaPragmaIterator.h"

// The compiler's type and symbol model has a namespace of its own: the debugger has a family of
// classes with the same names, and no program may merge the two when it links both.
namespace quillc {

class PaType;
class PaInitializer;
class PaDataSymbol;
class PaVariableSymbol;
class PaFunctionSymbol;
class PaLabelSymbol;
class PaTypedefSymbol;

// The number under which the target knows one of its intrinsic functions.
using PaIntrinsicFunctionNumber = std::uint32_t;

// The compiler's view of one named entity of the translation unit. The optimizer, the back end,
// the output generator and the object writer see declarations only through this interface and
// its kind interfaces; they never touch front-end records. Symbols are owned by the symbol
// table and live until the end of the compilation; callers hold plain pointers, and one entity
// always gives the same object, so pointer equality is symbol identity.
//
// Every base of the kind interfaces is virtual, so that one object has exactly one PaSymbol and
// at most one PaDataSymbol part however it is reached.
class PaSymbol {
public:
    virtual ~PaSymbol() = default;

    // Each cast is offered for a constant and for a modifiable symbol, with the same answer.
    virtual const PaDataSymbol* AsDataSymbol() const { return nullptr; }
    virtual PaDataSymbol* AsDataSymbol() { return nullptr; }
    virtual const PaVariableSymbol* AsVariableSymbol() const { return nullptr; }
    virtual PaVariableSymbol* AsVariableSymbol() { return nullptr; }
    virtual const PaFunctionSymbol* AsFunctionSymbol() const { return nullptr; }
    virtual PaFunctionSymbol* AsFunctionSymbol() { return nullptr; }
    virtual const PaLabelSymbol* AsLabelSymbol() const { return nullptr; }
    virtual PaLabelSymbol* AsLabelSymbol() { return nullptr; }
    virtual const PaTypedefSymbol* AsTypedefSymbol() const { return nullptr; }
    virtual PaTypedefSymbol* AsTypedefSymbol() { return nullptr; }

    // The declared type; null for symbols that have none.
    virtual PaType* Type() const = 0;
    // Declared at file scope.
    virtual bool IsGlobal() const = 0;
    // Internal linkage.
    virtual bool IsStatic() const = 0;
    // External linkage.
    virtual bool IsExternal() const = 0;
    virtual std::string Name() const = 0;
    // The external name, falling back to Name.
    virtual std::string LinkName() const = 0;
    virtual bool IsUnnamed() const = 0;
    virtual bool IsDefinition() const = 0;
    // The definition may exist in several modules.
    virtual bool HasVagueLinkage() const = 0;
    // A one-line C declaration of the symbol.
    virtual void PrintDeclaration(std::ostream& stream) const = 0;
    virtual DiSourceRange SourceRange() const = 0;
    // Where the name is visible.
    virtual DiSourceRange ScopeRange() const = 0;
    // The keyword of a numbered attribute; null when the number has no entry.
    virtual const char* VariableAttributeName(int number) const = 0;
    virtual const char* FunctionAttributeName(int number) const = 0;
    virtual bool HasAssociatedPragmas() const = 0;
    // Only allowed when HasAssociatedPragmas (an internal error otherwise).
    virtual PaPragmaIterator AssociatedPragmas() const = 0;
};

// A symbol that stands for storage: a variable, or a constant that stands in for one.
class PaDataSymbol : public virtual PaSymbol {
public:
    // Replaces the declared type; answers the new type.
    virtual PaType* SetType(PaType* type) = 0;
    // The type's size rounded up to a multiple of Alignment.
    virtual std::uint64_t Size() const = 0;
    virtual unsigned Alignment() const = 0;
    virtual bool IsBlockLocal() const = 0;
    // Made by the front end while it lowered expressions.
    virtual bool IsTemporary() const = 0;
    virtual bool HasStaticStorage() const = 0;
    virtual bool IsAutomatic() const = 0;
    virtual bool HasInitializer() const = 0;
    // Created on the first request and kept.
    virtual PaInitializer* Initializer() const = 0;
};

class PaVariableSymbol : public virtual PaDataSymbol {
public:
    // Numbered attributes, 0 to AttributeCount() - 1.
    virtual bool HasAttribute(int number) const = 0;
    virtual void SetAttribute(int number) = 0;
    virtual void ClearAttribute(int number) = 0;
    virtual int AttributeCount() const = 0;
    virtual bool IsAnonymousUnion() const = 0;
    virtual bool IsConstant() const = 0;
    virtual bool IsStringLiteral() const = 0;
    virtual bool IsLocated() const = 0;
    // The fixed address; 0 when not located.
    virtual std::uintmax_t Location() const = 0;
    virtual void SetLocation(bool located, std::uintmax_t location) = 0;
    virtual const char* LocationString() const = 0;
    // Null clears it.
    virtual void SetLocationString(const char* str) = 0;
    virtual bool HasAttributeNoInit() const = 0;
    virtual void ClearAttributeNoInit() = 0;
    virtual void SetAttributeNoInit() = 0;
    // Kept even when unreferenced.
    virtual bool HasAttributeRoot() const = 0;
    virtual void ClearAttributeRoot() = 0;
    virtual void SetAttributeRoot() = 0;
    virtual bool AddressTaken() const = 0;
    // May be removed when unreferenced.
    virtual bool IsOkToDelete() const = 0;
};

class PaFunctionSymbol : public virtual PaSymbol {
public:
    virtual void SetType(PaType* type) = 0;
    virtual bool IsMain() const = 0;
    // A compiler-made function that runs dynamic initialization.
    virtual bool IsStaticInitializer() const = 0;
    virtual bool HasAttribute(int number) const = 0;
    virtual void SetAttribute(int number) = 0;
    virtual void ClearAttribute(int number) = 0;
    virtual int AttributeCount() const = 0;
    virtual bool IsLocated() const = 0;
    virtual std::uintmax_t Location() const = 0;
    virtual void SetLocation(bool located, std::uintmax_t location) = 0;
    virtual const char* LocationString() const = 0;
    virtual void SetLocationString(const char* str) = 0;
    // Has interrupt vector numbers.
    virtual bool IsVectorized() const = 0;
    // The vector numbers in ascending order; empty when not vectorized.
    virtual std::vector<std::uintmax_t> Vector() const = 0;
    // Only allowed on a vectorized function.
    virtual void SetVector(const std::vector<std::uintmax_t>& v) = 0;
    virtual bool HasAttributeIntrinsic() const = 0;
    virtual void SetAttributeIntrinsic() = 0;
    virtual void ClearAttributeIntrinsic() = 0;
    // An intrinsic that the target implements; stores its number.
    virtual bool HasAttributeIntrinsicTarget(PaIntrinsicFunctionNumber& inumber) const = 0;
    virtual bool HasAttributeRootFunction() const = 0;
    virtual void SetAttributeRootFunction() = 0;
    virtual void ClearAttributeRootFunction() = 0;
    virtual bool AddressTaken() const = 0;
    // The memory attribute of the function's temporaries.
    virtual std::uint8_t MemoryForTemps() const = 0;
    virtual bool IsInline() const = 0;
    // Inlining forced by pragma.
    virtual bool IsForcedInline() const = 0;
    virtual bool IsOkToDelete() const = 0;
    // `arg` goes to the target's decision unchanged.
    virtual bool IsOkToInline(int arg) const = 0;
    // A further slot that no symbol of this compiler fills; users accept null.
    virtual const void* Supplement() const { return nullptr; }
};

class PaLabelSymbol : public virtual PaSymbol {};

class PaTypedefSymbol : public virtual PaSymbol {};

}  // namespace quillc
