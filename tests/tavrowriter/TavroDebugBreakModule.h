#pragma once
#include <cstdint>
#include <vector>

namespace tavrotest {

// A relocatable module with the C declarations of the tool kit library's side of the debug
// break, laid out as the compiler lays one out: __DebugBreak with a statement, the variables
// `operation` and `operands`, and the parameter blocks' structures under their type names. Linked
// before the library, it takes the place of the library's module that gives the same three
// labels without debug information, so that the library-support plug-ins serve the program's
// file and exit requests.
std::vector<std::uint8_t> DebugBreakDeclarations();

}  // namespace tavrotest
