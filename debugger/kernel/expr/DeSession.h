#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "debugger/kernel/expr/DeTargetDatum.h"

namespace dbginfo {
class PaType;
class PaEnumType;
}  // namespace dbginfo

// The evaluator's kernel-wide state for one debug session: the program's int (the type of
// sizeof and of truth values), the truth constants made of it, whether an application is loaded
// (numeric literals keep their converted value only then) and the enumeration summaries.

// Where the basic types come from: by default the current debug information.
using DeBasicTypeSource = std::function<const dbginfo::PaType*(std::int32_t code)>;
void DeSetBasicTypeSource(DeBasicTypeSource source);
// Where the basic types come from when the debug information has none at all (before an
// application is loaded, or for a hex image): the processor's own, so that the macro language
// computes from the start of a session.
void DeSetFallbackBasicTypes(DeBasicTypeSource source);
// The debug information's type of a basic type code; null when it has none.
const dbginfo::PaType* DeBasicType(std::int32_t code);

// Session start and every application load: int and the constants are made anew and the
// enumeration summaries dropped. Session end: all of it goes, with the proxy types.
void DeStartSession();
void DeEndSession();
bool DeInSession();
// Counters that caches of types and of macro definitions compare: the first changes whenever
// the types may have changed (session start, application load), the second at session end.
std::uint64_t DeTypesGeneration();
std::uint64_t DeSessionsEnded();

const dbginfo::PaType& DeIntType();
// The int constants 1 and 0.
const DeTargetDatum& DeTruth(bool value);
// An int datum of a number.
DeTargetDatum DeIntDatum(std::int64_t value);

void DeSetApplicationLoaded(bool loaded);
bool DeApplicationLoaded();

// What arithmetic needs to know of an enumeration: its smallest and largest constants, the names
// by value and the basic type code it computes in.
struct DeEnumSummary {
    std::int64_t smallest = INT64_MAX;
    std::int64_t largest = INT64_MIN;
    std::map<std::int64_t, std::string> names;
    bool empty = true;
    std::int32_t representation = 23;
};
const DeEnumSummary& DeEnumSummaryOf(const dbginfo::PaEnumType& type);
