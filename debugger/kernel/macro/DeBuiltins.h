#pragma once
#include <cstdint>

struct DeBuiltinEntry;

// The macro language's 25 built-in functions, in table order.
const DeBuiltinEntry* DeBuiltinTable();
inline constexpr std::uint32_t kDeBuiltinCount = 25;
// Defines every built-in function in the macro symbol table (at the start of a session).
void DeRegisterBuiltins();
