#include "core/compiler_core/src/output/OgSymbolFacts.h"

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaSymbolServices.h"

using quillc::PaSymbol;

// A C unit has no classes, namespaces or overloads: every name is linked as written, and only
// the statics declared inside a function can share a name within the module; so can unnamed
// objects (string literals), whose names are made of their text.
bool OgFrontEndSymbolFacts::IsGlobal(const PaSymbol& symbol) const { return symbol.IsExternal(); }

bool OgFrontEndSymbolFacts::IsDefinedHere(const PaSymbol& symbol) const { return symbol.IsDefinition(); }

bool OgFrontEndSymbolFacts::IsFunction(const PaSymbol& symbol) const { return symbol.AsFunctionSymbol() != nullptr; }

std::string OgFrontEndSymbolFacts::LabelName(const PaSymbol& symbol) const { return symbol.LinkName(); }

bool OgFrontEndSymbolFacts::HasDecoratedName(const PaSymbol&) const { return false; }

bool OgFrontEndSymbolFacts::UniqueLabelMark(const PaSymbol& symbol) const {
    return symbol.AsFunctionSymbol() == nullptr && (quillc::PaSymbolIsBlockLocal(&symbol) || symbol.IsUnnamed());
}

bool OgFrontEndSymbolFacts::MarkedWithPlainLinkName(const PaSymbol&) const { return false; }

int OgFrontEndSymbolFacts::SegmentOperator(const PaSymbol& symbol) const {
    return quillc::PaIsSegmentSymbol(&symbol) ? quillc::PaSymbolAdvanced::GetSegmentSymbolKind(&symbol) : 0;
}

std::string OgFrontEndSymbolFacts::SegmentName(const PaSymbol& symbol) const {
    return quillc::PaSegmentSymbolName(&symbol);
}
