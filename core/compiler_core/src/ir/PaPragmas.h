#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

// The system's #pragma directives: their registration with the front end and the handlers of
// those that act at once. The diagnostic-level, language and message pragmas act while the
// source is preprocessed; the handlers of the others run where the pragma stands in the parse;
// the pragmas that apply to the next declaration are recorded by the front end for the
// declaration hooks.

// The module's state that the pragmas build, read by the back end at the end of the unit.
struct PaPragmaState {
    std::vector<std::pair<std::string, std::string>> runtimeModel;  // rtmodel "key", "value"
    std::vector<std::pair<std::string, std::int64_t>> publicEquates;
    int moduleNameMode = 0;  // 0 none, 1 library build, 2 explicit name
    std::string moduleName;
    bool moduleNameGiven = false;
    bool debuggerSupport = false, debuggerIo = false, debuggerSupportGiven = false;
    bool reversedBitfields = false;
    // memory pragma
    std::uint8_t memory = 255;
    std::string segment;
    bool segmentConstant = false;
    // dataseg and constseg pragmas
    std::string dataSegment, constSegment;
    std::uint8_t dataSegmentMemory = 255, constSegmentMemory = 255;
    // function pragma
    std::uint8_t functionMemory = 255;
    std::uint64_t functionTypeAttributes = 0;
    std::uint32_t functionObjectAttributes[4] = {};
    bool functionVectorGiven = false;
    std::uint64_t functionVector = 0;
    // segments declared by the segment pragma: name, memory, alignment
    struct Segment {
        std::string name;
        std::uint8_t memory = 255;
        std::uint64_t alignment = 0;
    };
    std::vector<Segment> segments;
};
PaPragmaState& PaPragmas();

// Registers every pragma kind of the system with the front end.
void PaRegisterPragmas();
// Registers a target's object pragma; false when the front end's table is full.
bool PaRegisterObjectPragma(const std::string& name, bool forC);
// The name of pragma kind `kind`: the system's kinds by their table names ("target0" to
// "target9" for the reserved target kinds), the target's object pragmas by the names they were
// registered with, "none" for 0 and for a number no kind has.
std::string PaPragmaKindName(std::uint8_t kind);

// A pragma that applies to the next declaration, as its syntax gave it; the declaration hooks
// check it against the declaration (data or function, the type's alignment, the named symbol).
struct PaPendingPragma {
    fe::PragmaKind kind = fe::PragmaKind::None;
    std::vector<const fe::AttributeKeyword*> keywords;  // type_attribute, object_attribute
    bool hasAddress = false;                            // location: an address ...
    std::uint64_t address = 0;
    std::string segment;                                // ... or a segment name
    std::uint64_t alignment = 0;                        // data_alignment
    std::vector<std::uint64_t> vectors;                 // vector
    std::string symbol;                                 // required
    bool forced = false;                                // inline = forced
};
// Parses a pragma of the kinds type_attribute, object_attribute, location, data_alignment,
// vector, required and inline; reports its syntax errors and answers false after one.
bool PaParseDeclarationPragma(fe::PragmaKind kind, fe::PragmaTokenReader& reader, fe::Position position,
                              PaPendingPragma& pending);

// The handler of one pragma kind (exposed for the tests and for the parser's hand-over).
void PaHandlePragma(fe::PragmaKind kind, fe::PragmaTokenReader& reader, fe::Position position);
