// A compiler for the optimizer's tests: runs quillc's driver on its command line and prints
// the module's trees and static initializers, as the optimizer leaves them before code
// generation, on standard output.
#include <iostream>

#include "core/compiler_core/src/optimizer/GoCallGraphObjects.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoTreeDump.h"
#include "core/compiler_core/src/driver/SuDriver.h"
#include "core/compiler_core/src/target/support/TSuTargetSetup.h"

int main(int argc, char** argv) {
    GoMain::Instance().SetModuleObserver([](GoCallGraphObjects& module) { std::cout << GoDumpModule(module); });
    return SuMain(argc, argv, CreateTargetSetup);
}
