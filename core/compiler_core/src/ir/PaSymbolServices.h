#pragma once
#include <string>

namespace fe {
struct Entity;
struct Routine;
struct SymbolEntry;
}  // namespace fe

namespace quillc {

class PaStructureType;
class PaSymbol;

// Facts about symbols that code generation and object output need beyond the PaSymbol
// interface, read behind the symbol from its front-end record. Each function expects a symbol
// of the front-end-backed kind it names; the answers for other symbols are false, null or empty.

// The symbol-table entry of a symbol (an internal error when it has none); null for null.
const fe::SymbolEntry* PaSymbolEntryOf(const PaSymbol* symbol);
void PaSymbolLinkName(const PaSymbol* symbol, std::string& linkName);
bool PaSymbolIsBlockLocal(const PaSymbol* symbol);
// Declared in a namespace: not a class member and with an enclosing scope record. C units
// declare everything at file scope, so this is false for them.
bool PaSymbolIsNamespaceMember(const PaSymbol* symbol);
// That namespace's record; null when PaSymbolIsNamespaceMember is false.
const fe::Entity* PaSymbolNamespace(const PaSymbol* symbol);
// A compiler-made variable or the implicit `this` parameter.
bool PaVariableIsArtificial(const PaSymbol* symbol);

// The keyword of numbered attribute `number` (the front-end driver's object-attribute registry
// index number + 2) with its data or its function meaning; null when there is none.
const char* PaVariableAttributeName(int number);
const char* PaFunctionAttributeName(int number);
// The attribute-set bit of object-attribute registry index `index` with its data (`function`
// false) or function meaning; -1 when no keyword has that meaning.
int PaRegisteredAttributeBit(int index, bool function);

// Class members and template instances exist only in C++ units, which this compiler refuses:
// for the symbols of a C unit these answer as for a symbol outside any class or template.
// The class of a class member; null otherwise.
PaStructureType* PaEnclosingClassOf(const PaSymbol* symbol);
// False only for a member of a class template instance with its own template supplement.
bool PaSymbolOutsideInstanceClass(const PaSymbol* symbol);
bool PaSymbolIsExplicitSpecialization(const PaSymbol* symbol);
// The flag set from the specifiers of a member declaration (asked for constructors).
bool PaFunctionSpecifierFlag(const PaSymbol* symbol);
bool PaFunctionIsVirtual(const PaSymbol* symbol);
bool PaFunctionHasTemplateArguments(const PaSymbol* symbol);
bool PaTemplateSpecifierFlag(const PaSymbol* symbol);
// The template entry an instance comes from; null for a function that is no instance.
const fe::SymbolEntry* PaTemplateOf(const PaSymbol* symbol);

// Function symbols.
bool PaSymbolHasCLinkage(const PaSymbol* symbol);
bool PaRoutineHasCLinkage(const fe::Routine& routine);
// 1 constructor, 2 destructor, 3 operator function, 4 conversion function, 0 otherwise.
int PaFunctionSpecialKind(const PaSymbol* symbol);
bool PaFunctionIsNonStaticMember(const PaSymbol* symbol);
bool PaFunctionIsCompilerGenerated(const PaSymbol* symbol);
// An old-style definition whose type's supplement carries flag 8.
bool PaFunctionSpecialCallFlag(const PaSymbol* symbol);

// Symbols over a segment-operator constant (`__segment_begin`, `__segment_end`,
// `__segment_size`) stand for the segment itself.
bool PaIsSegmentSymbol(const PaSymbol* symbol);
// The segment's name; empty for other symbols.
std::string PaSegmentSymbolName(const PaSymbol* symbol);

class PaSymbolAdvanced {
public:
    // 1 `__segment_begin`, 2 `__segment_end`, 3 `__segment_size`; any other operator is an
    // internal error (answered with 0).
    static int GetSegmentSymbolKind(const PaSymbol* symbol);
};

}  // namespace quillc
