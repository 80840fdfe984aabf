// quillc's driver without code generation: preprocessing, parsing and semantic analysis, the
// IL translation into the optimizer's trees and their canonicalisation at the level the command
// line asks for. Since quillc itself goes on into code generation, run.sh times this program
// for the front end + translation figure; an error-free unit ends with the driver's
// "not available yet" message, as quillc did before it generated code.
#include "core/compiler_core/src/driver/SuDriver.h"
#include "core/compiler_core/src/target/support/TSuTargetSetup.h"

int main(int argc, char** argv) { return SuMain(argc, argv, CreateTargetSetup); }
