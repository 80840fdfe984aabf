// A compiler for the lowering's tests: runs quillc's driver on its command line with a back end
// that prints each function's code-generator forest, as the lowering builds it, on standard
// output.
#include <iostream>

#include "core/compiler_core/src/backend/BeSettings.h"
#include "core/compiler_core/src/lower/test/LowerTestBackEnd.h"
#include "core/compiler_core/src/driver/SuDriver.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/support/TSuTargetSetup.h"

namespace {

class ForestTarget : public TSuTargetSetup {
public:
    void Setup(SuTargetSetup& setup, SuContinuation& continuation) override {
        TSuTargetSetup::Setup(setup, continuation);
        setup.GetBeSettings()->SetBackEnd(MakeLowerTestBackEnd([](const std::string& function, const std::string& dump) {
            std::cout << "Forest " << function << "\n" << dump;
        }));
    }
};

SuTargetSetupSystem* MakeForestTarget() { return new ForestTarget(); }

}  // namespace

int main(int argc, char** argv) { return SuMain(argc, argv, MakeForestTarget); }
