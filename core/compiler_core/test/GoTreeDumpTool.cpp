// A compiler for the optimizer's tests: runs quillc's driver on its command line and prints
// the module's trees and static initializers, as the optimizer leaves them before code
// generation, on standard output. Leading arguments --switch-on=N turn on transformation
// switches the target leaves off, and --auto-increments puts the optimizer's own target control
// in the place of the SAM8's, with the pointer steps registered, so that the tests reach the
// passes they guard. --loop-analysis prints what the loop optimizer's scan finds in each
// function before the trees.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/driver/SuDriver.h"
#include "core/compiler_core/src/optimizer/GoCallGraphObjects.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoSetupAccessor.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"
#include "core/compiler_core/src/optimizer/GoTreeDump.h"
#include "core/compiler_core/src/target/support/TSuTargetSetup.h"

namespace {

std::vector<int> switchesOn;
bool autoIncrements = false;

// The target's set-up, after which the switches asked for are on.
class SwitchingSetup : public TSuTargetSetup {
public:
    void Setup(SuTargetSetup& setup, SuContinuation& continuation) override {
        TSuTargetSetup::Setup(setup, continuation);
        GoTargetControlRecord& record = GoMain::Instance().TargetControlRecord();
        for (int number : switchesOn) record.SetSwitch(number, true);
        if (autoIncrements) {
            GoSetupAccessorConcrete accessor(record);
            accessor.SetTargetControl(std::make_unique<GoTargetControl>());
            // Post-increment and post-decrement (back-end numbering) on every pointer type.
            for (int operation : {49, 50}) accessor.SetOperationTypes(operation, {10, 11, 12, 13, 14, 15});
        }
    }
};

SuTargetSetupSystem* CreateSwitchingSetup() { return new SwitchingSetup(); }

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kSwitchOn = "--switch-on=";
    std::vector<char*> arguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--auto-increments") == 0)
            autoIncrements = true;
        else if (std::strcmp(argv[i], "--loop-analysis") == 0)
            GoMain::Instance().SetLoopAnalysisObserver([](const std::string& text) { std::cout << text; });
        else if (std::strncmp(argv[i], kSwitchOn, std::strlen(kSwitchOn)) == 0)
            switchesOn.push_back(std::stoi(argv[i] + std::strlen(kSwitchOn)));
        else
            arguments.push_back(argv[i]);
    }
    arguments.push_back(nullptr);
    GoMain::Instance().SetModuleObserver([](GoCallGraphObjects& module) { std::cout << GoDumpModule(module); });
    return SuMain(static_cast<int>(arguments.size()) - 1, arguments.data(), CreateSwitchingSetup);
}
