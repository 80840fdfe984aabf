/*
 * Supplies a small C program as text and a fixture that builds it, starts it and runs it to a
 * fixed place in its inner function. The same text can serve a batch debugger run and windows
 * living in the test process, so both look at the same variables. BuildAndStop picks a fresh
 * program name and InspectStop turns that name into the stop location, so the two have to agree.
 * The display text for a bag refers to the program's own sack, so the two change together.
 */
#pragma once
// The expression windows' program: a structure, an array, a pointer, characters, statics and
// locals in two frames, stopped in the inner frame at a source line. Tests run it in-process
// over the real kernel and simulator, and through probixbat.
#include <string>

#include "debugger/kit/DkContext.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"

inline constexpr const char* kInspectProgram = "struct point { int x; int y; char tag; };\n"                       // 1
                                               "struct point origin = {3, -4, 'o'};\n"                             // 2
                                               "int table[5] = {10, 20, 30, 40, 50};\n"                            // 3
                                               "char letter = 'Q';\n"                                              // 4
                                               "static int counter = 7;\n"                                         // 5
                                               "struct point *where = &origin;\n"                                  // 6
                                               "unsigned char bytes[3] = {1, 2, 255};\n"                           // 7
                                               "void stop_here(void) { ++counter; }\n"                             // 8
                                               "int inner(int depth, struct point *p)\n"                           // 9
                                               "{\n"                                                               // 10
                                               "  int twice = depth * 2;\n"                                        // 11
                                               "  p->x += twice;\n"                                                // 12
                                               "  stop_here();\n"                                                  // 13
                                               "  return twice + depth + table[p->tag & 3] + bytes[depth & 1];\n"  // 14
                                               "}\n"                                                               // 15
                                               "struct bag { int count; int items[25]; };\n"                       // 16
                                               "struct bag sack;\n"                                                // 17
                                               "int main(void)\n"                                                  // 18
                                               "{\n"                                                               // 19
                                               "  volatile int total = 5;\n"                                       // 20
                                               "  volatile char mark = 'm';\n"                                     // 21
                                               "  for (sack.count = 0; sack.count < 25; ++sack.count)\n"           // 22
                                               "    sack.items[sack.count] = sack.count * 3;\n"                    // 23
                                               "  total += inner(total, where);\n"                                 // 24
                                               "  return total + mark + letter;\n"                                 // 25
                                               "}\n";

// A type display file that walks a bag's items.
inline constexpr const char* kBagDisplay = "type:struct bag\n"
                                           "begin:{ return 0; }\n"
                                           "end:{ return _i >= sack.count; }\n"
                                           "deref:{ return &sack.items[_i]; }\n"
                                           "inc:{ return _i + 1; }\n";

// Where both readers stop: the inner frame's second statement of the program's file.
inline std::string InspectStop(const std::string& name) { return "{" + name + ".c}.12.3"; }

class InspectProgram : public SimulatedCProgram {
protected:
    // Each program has a name of its own: the kernel keeps the source texts it read by name.
    void BuildAndStop() {
        // Static, so the number goes on rising over the tests of one process: inspect1, then
        // inspect2. A member would start again with each fixture object.
        static int programs = 0;
        name_ = "inspect" + std::to_string(++programs);
        // A fatal failure in a called function ends that function alone, so the steps are wrapped
        // to end this one too; callers have to wrap BuildAndStop likewise.
        ASSERT_NO_FATAL_FAILURE(Build(name_, kInspectProgram));
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(RunTo(InspectStop(name_).c_str()));
    }
    // Has to be set before InspectStop builds a location from it.
    std::string name_;
};
