/*
 * Supplies the symbol base class's default answers, a process-wide registry that leads from
 * object-format symbols back to kernel symbols, and the per-kind filters. Names and module are
 * fetched through GetPaSymbol, so a subclass that overrides it gets them without further work.
 * Register and Unregister maintain the map that FromPaSymbol reads. The filters wrap the virtual
 * cast operations in objects, so a look-up can select a kind by its number.
 */
#include "debugger/kernel/model/DuSymbol.h"

#include <map>

#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

// Built on first use, so a symbol registered during another file's static initialisation still
// finds a constructed map. The map does not own the symbols.
std::map<const PaSymbol*, const DuSymbol*>& Registry() {
    static std::map<const PaSymbol*, const DuSymbol*> registry;
    return registry;
}

}  // namespace

std::string DuSymbol::GetQualifiedName() const {
    const PaSymbol* symbol = GetPaSymbol();
    return symbol ? symbol->QualifiedName() : std::string();
}

std::string DuSymbol::GetName() const {
    const PaSymbol* symbol = GetPaSymbol();
    return symbol ? symbol->Name() : std::string();
}

bool DuSymbol::GetLocationIn(const DuContext*, DcLocation&) const { return false; }

std::string DuSymbol::GetModuleName() const {
    const PaSymbol* symbol = GetPaSymbol();
    return symbol ? DuCurrentModel().ModuleName(symbol) : "<no module>";
}

void DuSymbol::GetValueIn(DuValue&, const DuContext&) const { throw DeSubExprException(5); }
void DuSymbol::ReadPart(DuValue&, const DuContext&, const PaType*, std::uint32_t) const { throw DeSubExprException(5); }
void DuSymbol::Read(DuValue&, const DuContext&) const { throw DeSubExprException(5); }
void DuSymbol::WritePart(const PaType*, std::uint32_t, const DuContext&, const DuValue&) const {
    throw DeSubExprException(5);
}
void DuSymbol::Write(const DuContext&, const DuValue&) const { throw DeSubExprException(5); }

// The null context reaches GetLocationIn, so overrides must cope with it. An override that fails
// without writing leaves a default location, not the caller's old one.
bool DuSymbol::GetLocation(DcLocation& location) const {
    location = DcLocation();
    return GetLocationIn(nullptr, location);
}

// Even a miss changes the map; a later Register overwrites the null entry.
const DuSymbol* DuSymbol::FromPaSymbol(const PaSymbol* symbol) { return Registry()[symbol]; }

// The last registration wins: a second symbol over the same object-format symbol replaces the
// first.
void DuSymbol::Register(const PaSymbol* symbol) {
    if (symbol) Registry()[symbol] = this;
}

// The owner test protects a newer entry: if A and then B register for the same object-format
// symbol, destroying A leaves B findable.
void DuSymbol::Unregister(const PaSymbol* symbol) {
    const auto found = Registry().find(symbol);
    if (found != Registry().end() && found->second == this) Registry().erase(found);
}

namespace {

// The filter of one kind: a symbol passes when the kind's cast operation answers it.
template <class T>
class TFilter : public DuSymbol::Filter {
public:
    using CastOperation = const T* (DuSymbol::*)() const;
    TFilter(std::int32_t kind, CastOperation cast) : kind_(kind), cast_(cast) {}

    std::int32_t Kind() const override { return kind_; }
    // The casts answer the symbol itself or null, so the symbol stands for its cast.
    const DuSymbol* Cast(const DuSymbol* symbol) const override {
        // A pointer to a virtual member still dispatches on the object's real class, so the
        // subclass's override decides.
        return symbol && (symbol->*cast_)() ? symbol : nullptr;
    }

private:
    std::int32_t kind_;
    CastOperation cast_;
};

// One filter exists per class T: the static keeps the arguments of the first call and ignores
// later ones, so each T must go with a single kind and cast.
template <class T>
const DuSymbol::Filter& FilterInstance(std::int32_t kind, typename TFilter<T>::CastOperation cast) {
    static const TFilter<T> filter(kind, cast);
    return filter;
}

}  // namespace

const DuSymbol::Filter& DuSymbolFilterForKind(std::int32_t kind) {
    switch (kind) {
    case 1: return FilterInstance<DuTypeNameSymbol>(1, &DuSymbol::AsTypeNameSymbol);
    case 2: return FilterInstance<DuTypedefSymbol>(2, &DuSymbol::AsTypedefSymbol);
    case 3: return FilterInstance<DuEnumTagSymbol>(3, &DuSymbol::AsEnumTagSymbol);
    case 4: return FilterInstance<DuStructUnionTagSymbol>(4, &DuSymbol::AsStructUnionTagSymbol);
    case 5: return FilterInstance<DuVariableSymbol>(5, &DuSymbol::AsVariableSymbol);
    case 6: return FilterInstance<DuAsmVariableSymbol>(6, &DuSymbol::AsAsmVariableSymbol);
    case 7: return FilterInstance<DuCVariableSymbol>(7, &DuSymbol::AsCVariableSymbol);
    case 8: return FilterInstance<DuConstantSymbol>(8, &DuSymbol::AsConstantSymbol);
    case 9: return FilterInstance<DuEnumSymbol>(9, &DuSymbol::AsEnumSymbol);
    case 10: return FilterInstance<DuFunctionSymbol>(10, &DuSymbol::AsFunctionSymbol);
    case 11: return FilterInstance<DuAsmLabelSymbol>(11, &DuSymbol::AsAsmLabelSymbol);
    case 12: return FilterInstance<DuAsmConstantSymbol>(12, &DuSymbol::AsAsmConstantSymbol);
    // Kind 13, for example, gets the same object as kind 0, and its Kind() reports 0.
    default: return FilterInstance<DuSymbol>(0, &DuSymbol::AsSymbol);
    }
}
