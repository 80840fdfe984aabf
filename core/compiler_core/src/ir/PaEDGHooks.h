#pragma once
#include <cstdint>
#include <string>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

// The hooks through which the C front end calls back into the system while it parses a unit:
// the memory of pointers and objects, the qualifiers and attributes of each declaration merged
// with the pragmas before it, the checks the target decides, the memory of temporaries, and the
// module data handed to the back end at the end of the unit.
namespace PaEDG {

// What the set-up tells of one memory: its pointers' size and alignment, whether it holds
// code, and the largest object it can hold (-1: no limit).
void RegisterMemory(std::uint16_t memory, std::uint16_t pointerSize, std::uint16_t pointerAlignment, bool code,
                    std::int64_t largestObject);

// A pointer to `pointee` of the size and alignment its memory's pointers have; the front end's
// plain pointer when the pointee has no memory or its memory has no pointers of its own.
const fe::TypeRecord* PointerIntoMemory(const fe::TypeRecord* pointee);

// Fills the type and declaration hooks of the table.
void InstallDeclarationHooks(fe::HookTable& hooks);

// Forgets the function and memory pragma states, the pending pragmas and the memory of
// temporaries: the state at the start of a unit.
void ResetUnitState();

// The pragmas recorded for the next declaration, handed over where they stand in the parse.
void PendingPragma(const fe::PragmaRecord& record, fe::PragmaTokenReader& reader);

// The memory attribute of the compiler's temporaries, asked of the target once per compilation.
std::uint8_t MemoryForTemps();

// The back end's side of the module data hand-over at the end of the unit.
class ModuleDataReceiver {
public:
    virtual ~ModuleDataReceiver() = default;
    virtual void AddRuntimeModel(const std::string& key, const std::string& value) = 0;
    virtual void MarkDebuggerSupport() = 0;
    virtual void AddPublicEquate(const std::string& name, std::int64_t value) = 0;
    // Mode 1: a library build (the name is empty); mode 2: the explicit name.
    virtual void SetModuleName(int mode, const std::string& name) = 0;
    // A segment a segment pragma declared, in its memory (the default memory of static data
    // when the pragma named none) and with its alignment (0: none given).
    virtual void DeclareSegment(const std::string& name, std::uint8_t memory, std::uint64_t alignment) = 0;
};
void HandOverModuleData(ModuleDataReceiver& receiver);

}  // namespace PaEDG
