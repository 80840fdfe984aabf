// The intrinsic functions of the kit's intrinsics.h and inline assembler, compiled with the
// extended language at the lowest and the highest level, for a sam8 and a sam8xri core (whose
// system mode register and enable bit differ), with the small and the large data model, linked
// with the tool kit and run in the simulator. What each program prints must be what the host's
// build of it prints, where plain C functions stand in for the intrinsics and the assembler
// lines; the assembler file reassembles to the object's code, so the instructions the
// intrinsics become are checked against the core's instruction set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

const std::vector<RunProgram> kPrograms = {
    // The interrupt state read, disabled, enabled and restored. Restoring a state whose enable
    // bit is clear leaves interrupts enabled: the sequence only ever enables. The intrinsics that
    // wait or stop are compiled in a function the program does not call.
    {"InterruptState",
     "#ifdef __QUILLC__\n"
     "#include <intrinsics.h>\n"
     "#define ENABLED(s) ((s) & (__CORE__ >= __SAM8XRI__ ? 4 : 1))\n"
     "#else\n"
     "typedef unsigned char __istate_t;\n"
     "static __istate_t on;\n"
     "void __disable_interrupt(void) { on = 0; }\n"
     "void __enable_interrupt(void) { on = 1; }\n"
     "void __no_operation(void) {}\n"
     "void __idle(void) {}\n"
     "void __stop(void) {}\n"
     "void __wait_for_interrupt(void) {}\n"
     "__istate_t __get_interrupt_state(void) { return on; }\n"
     "void __set_interrupt_state(__istate_t s) { if (s) on = 1; }\n"
     "#define ENABLED(s) (s)\n"
     "#endif\n"
     "void sleepers(void) {\n"
     "    __idle(); __stop();\n"
     "#if !defined(__QUILLC__) || __CORE__ < __SAM8XRI__\n"
     "    __wait_for_interrupt();\n"
     "#endif\n"
     "}\n"
     "int enabled(void) { return ENABLED(__get_interrupt_state()) != 0; }\n"
     "int main(void) {\n"
     "    __istate_t off, on;\n"
     "    __disable_interrupt(); off = __get_interrupt_state(); number(enabled());\n"
     "    __enable_interrupt(); on = __get_interrupt_state(); number(enabled());\n"
     "    __no_operation();\n"
     "    __disable_interrupt(); number(enabled());\n"
     "    __set_interrupt_state(off); number(enabled());\n"
     "    __set_interrupt_state(on); number(enabled());\n"
     "    __set_interrupt_state(off); number(enabled());\n"
     "    __disable_interrupt(); number(enabled());\n"
     "    return 0;\n"
     "}\n"},
    // Assembler lines among C statements: they read and write a variable the C code uses, and
    // the code around them keeps its values in registers across them.
    // The variable lies in the register file whatever the data model, where INC reaches it.
    {"InlineAssembler",
     "#ifdef __QUILLC__\n"
     "__tiny unsigned char g;\n"
     "#define INCREMENT_G() __asm(\"INC g\")\n"
     "#define NOTHING() __asm(\"NOP\")\n"
     "#else\n"
     "unsigned char g;\n"
     "#define INCREMENT_G() (g++)\n"
     "#define NOTHING() ((void)0)\n"
     "#endif\n"
     "long mix(long a, int b) {\n"
     "    long c = a + b; NOTHING(); INCREMENT_G(); return c + c + g;\n"
     "}\n"
     "int main(void) {\n"
     "    g = 41; INCREMENT_G(); number(g);\n"
     "    number(mix(0x12345L, 7));\n"
     "    return 0;\n"
     "}\n"},
};

class QuillcIntrinsicsRun : public QuillcProgramRun {};

TEST_P(QuillcIntrinsicsRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const RunCase& c = GetParam();
    ::ExpectPrintsWhatTheHostPrints(box_, c.program.source, c.level, c.core, c.models, {"-e"});
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcIntrinsicsRun, ::testing::ValuesIn(RunCases(kPrograms, {2, 9}, {"ss", "sl"})),
                         RunCaseName);

}  // namespace
