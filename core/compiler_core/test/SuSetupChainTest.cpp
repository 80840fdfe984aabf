// The set-up chain: options registered in chain order, values taken in reverse, one parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compiler_core/src/backend/BeBackend.h"
#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/parser/edg_specific/PaSubSystem.h"
#include "core/compiler_core/src/driver/SuDriver.h"
#include "core/compiler_core/src/backend/BeSetup.h"
#include "core/compiler_core/src/message/MsSubSystem.h"
#include "core/compiler_core/src/optimizer/GoSetup.h"
#include "core/compiler_core/src/output/OgSubSystem.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuRunSetup.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/support/TaInitFrontEndTypes.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/console/MsConsole.h"

namespace {

// Runs SuRunSetup over a chain of recording subsystems and then over the compiler's own five. Each
// recorder adds its flag to the shared option parser, runs the continuation and reads the flag
// only when that returns, so options are registered going down the chain and values are taken
// coming back. The recorders report through this one vector, which has to be cleared before a run.
// The second test gets at the back end its target made through another global, placedBackEnd.
std::vector<std::string> events;

// Registers one flag "--<name>", runs the chain and reports whether the flag was given.
template <char Name>
class Recorder : public SuSubSystem {
public:
    void Setup(SuSetup& setup, SuContinuation& continuation) override {
        const std::string name(1, Name);
        // The flag and the group are locals that the setup refers to while the continuation runs;
        // they stay alive because the parse happens inside Run().
        ClFlagArg flag(name.c_str(), 0, "flag");
        ClAny group;
        group.AddOption(flag, false);
        // Wraps the parser found so far in the new group, so the innermost group reaches every
        // flag: after a, b and c it holds --c and the group of b, which in turn holds the group of
        // a.
        group.Add(*setup.Parser());
        setup.SetParser(&group);
        events.push_back("enter " + name);
        continuation.Run();
        // Read only now, because the flag has no value before the parse. With --b and --a on the
        // command line, c logs "leave c" and b logs "leave b set".
        events.push_back("leave " + name + (flag.GetValue() ? " set" : ""));
    }
};

// The letter is a template argument because a factory takes no parameters: each letter gives a
// function of its own, with its own static recorder that outlives the chain.
template <char Name>
SuSubSystem* MakeRecorder() {
    static Recorder<Name> recorder;
    return &recorder;
}

class TargetRecorder : public SuTargetSetupSystem {
public:
    void Setup(SuTargetSetup& setup, SuContinuation& continuation) override {
        events.push_back("enter target");
        continuation.Run();
        // The source file name is known here because the words have been parsed by the time the
        // continuation returns.
        events.push_back(std::string("leave target, source ") + setup.SourceFile());
    }
};

SuTargetSetupSystem* MakeTarget() { return new TargetRecorder(); }

}  // namespace

TEST(SuSetupChain, SubsystemsRunInChainOrderAndTakeTheirValuesInReverse) {
    MsInstallConsoleFactory();
    const SuSubSystemFactory factories[] = {MakeRecorder<'a'>, MakeRecorder<'b'>, MakeRecorder<'c'>};
    char program[] = "quillc", flagB[] = "--b", flagA[] = "--a", source[] = "main.c";
    // The flags stand in another order than the chain, with the source between them, so the
    // expected events can only follow from the chain. The count 4 passed below leaves out the
    // closing null pointer.
    char* argv[] = {program, flagB, source, flagA, nullptr};
    events.clear();
    EXPECT_TRUE(SuRunSetup(4, argv, MakeTarget, factories, 3));
    EXPECT_TRUE(SuSetupSucceeded());
    EXPECT_EQ(events, (std::vector<std::string>{"enter a", "enter b", "enter c", "enter target",
                                                "leave target, source main.c", "leave c", "leave b set",
                                                "leave a set"}));
}

namespace {

// Set by BackEndTarget::Setup and read after the run; the factory has no parameter through which
// the test could receive the object.
BeBackend* placedBackEnd = nullptr;

// Places a back end as the SAM8 target does and names the object format and extension.
class BackEndTarget : public SuTargetSetupSystem {
public:
    void Setup(SuTargetSetup& setup, SuContinuation& continuation) override {
        setup.GetOgSetupAccessor()->SetObjectFormatLevel(2);
        setup.GetOgSetupAccessor()->SetObjectExtension("r18");
        placedBackEnd = new BeBackend();
        setup.GetBeSettings()->SetBackEnd(placedBackEnd);
        continuation.Run();
        // The front end's set-up checks that the target described its types.
        TaInitFrontEndTypes(*setup.FrontEnd());
        setup.FrontEnd()->SetTid(0x0800);
        setup.FrontEnd()->SetVer(230);
    }
};

SuTargetSetupSystem* MakeBackEndTarget() { return new BackEndTarget(); }

// The whole chain with the compiler's own subsystems; true when every component is connected.
bool RunCompilerChain() {
    MsInstallConsoleFactory();
    // The output generator stands behind the back end, so the way back reaches it first, and the
    // back end finds it when its own turn comes.
    const SuSubSystemFactory factories[] = {MsCreateSubSystem, PaCreateSubSystem, GoCreateSetup, BeCreateSetup,
                                            OgCreateSubSystem};
    char program[] = "quillc", output[] = "-oobj/", source[] = "src/main.c";
    char* argv[] = {program, output, source, nullptr};
    if (!SuRunSetup(3, argv, MakeBackEndTarget, factories, 5))
        return false;
    // Read only after a successful run, since placedBackEnd stays null until the target's set-up
    // has been called.
    const OgSettingsConcrete& settings = placedBackEnd->Output()->Settings();
    // The expected file name joins three sources: the folder obj/ from -o, main from the source
    // without its folder src/, and the extension r18 from the target.
    return GoMain::Instance().BackEnd() == placedBackEnd && placedBackEnd->Settings() != nullptr &&
           settings.objectFile == "obj/main.r18" && settings.moduleName == "main" &&
           MsConsole::Instance().MessageText(MsMessageId("Be", 16)) != nullptr && PaCurrentSetup() != nullptr &&
           PaOptimizer() == &GoMain::Instance();
}

}  // namespace

// In a child process: the chain closes the process's console.
TEST(SuSetupChainDeathTest, ValuesAreTakenInReverseSoTheBackEndMeetsTheOutputGenerator) {
    EXPECT_EXIT(std::exit(RunCompilerChain() ? 0 : 1), testing::ExitedWithCode(0), "");
}
