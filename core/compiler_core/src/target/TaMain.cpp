#include "core/compiler_core/src/setup/SuDriver.h"
#include "core/compiler_core/src/target/TSuTargetSetup.h"

// The process entry binds the SAM8 target into the compiler's driver.
int main(int argc, char** argv) { return SuMain(argc, argv, CreateTargetSetup); }
