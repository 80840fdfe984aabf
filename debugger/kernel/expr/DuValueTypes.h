#pragma once
namespace dbginfo { class PaType; }
struct DbTargetType;

// The processor descriptor's target type for a debug-information type: pointers by their
// memory attribute, everything else by its C basic type (plain char as the debug information's
// char is signed or not). Wrap the answer with SsProxyTypeFor before making values of it.
DbTargetType* DuSymbolValueType(const dbginfo::PaType& type);
// The processor's pointer type for the memory attribute of a pointer type (or of the type it
// points to); without either it is evaluation error 5.
DbTargetType* DuPointerValueType(const dbginfo::PaType& type);
