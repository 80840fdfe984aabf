#include "core/compiler_core/src/driver/SuDriver.h"
#include "core/compiler_core/src/target/support/TSuTargetSetup.h"
#include "core/compiler_core/src/target/codegen/TSuCodeGeneration.h"

namespace {

SuTargetSetupSystem* CreateCompilingTargetSetup() { return new TSuTargetSetup(TaSetupCodeGeneration); }

}  // namespace

// The process entry binds the SAM8 target, with its code generation, into the compiler's driver.
int main(int argc, char** argv) { return SuMain(argc, argv, CreateCompilingTargetSetup); }
