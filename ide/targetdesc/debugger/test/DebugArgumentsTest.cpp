// The debug-session arguments of projects that benchbuild creates, with the installed
// descriptors: the compiler tool chain's and the debugger, emulator and simulator ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "common/shellkit/IfArgVarExpander.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/options/COHOptionKinds.h"
#include "ide/projectmanager/engine/options/COHSettingsKinds.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiSettings.h"
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"
#include "platform/PathCase.h"
#include "platform/Paths.h"
#include "tests/e2e/ToolRun.h"

namespace {

// The installation, as a program of the installation knows it.
class Installation : public IfArgVarExpander {
public:
    // Matches the whole text only: "$ZT_DIR$" is replaced, while "$ZT_DIR$\\x" is refused and left
    // as it was.
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(e2e::DistDir());
        return true;
    }
};
Installation gInstallation;

// Compares descriptor names one by one and returns a borrowed pointer to the first match, or null.
// The settings keep ownership of the option.
COHOption* FindOption(COHSettings& settings, const std::string& name)
{
    for (const auto& option : settings.SettingsI().Options()) {
        if (option->GetDescriptor()->GetName() == name)
            return option.get();
    }
    return nullptr;
}

// Walks from owner to settings to classic settings and returns null as soon as a link is absent,
// so callers can test the one result.
COHSettings* ToolSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner)
{
    PmiSettings* settings = owner ? configuration.FindToolSettings(owner) : nullptr;
    const PmiClassicSettings* classic = settings ? settings->AsClassic() : nullptr;
    return classic ? classic->COHSettings() : nullptr;
}

// Each test gets an application project in its own folder, with one assembler source that defines
// main, the label the expected "/runto" argument names.
class DebugArguments : public testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("main.s18", "        NAME main\n        PUBLIC main\n        RSEG CODE\nmain:   RET\n        END\n");
        Run({"app.ztp", "-create_project", "SAM8"});
        std::string text = folder_.Read("app.ztp");
        // The file entry has to land inside the root element, so it goes just before the last
        // closing tag. If the tag is absent, the fatal assertion ends SetUp and the test body does
        // not run.
        size_t end = text.rfind("</project>");
        ASSERT_NE(end, std::string::npos);
        text.insert(end, "  <file>\n    <name>$PROJ_DIR$\\main.s18</name>\n  </file>\n");
        folder_.Write("app.ztp", text);
    }
    // Puts the benchbuild path in front of the arguments and runs it in the test folder. A
    // non-zero exit is reported with EXPECT, because the ASSERT macros cannot be used in a
    // function that returns a value.
    e2e::RunResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), e2e::DistDir() + "/common/bin/benchbuild");
        e2e::RunResult result = e2e::Run({.argv = args, .dir = folder_.Dir()});
        EXPECT_EQ(result.code, 0) << result.out;
        return result;
    }

    e2e::Folder folder_{"dbgargs"};
};

// Checks the full argument list for 2 configurations, 5 cores and 2 drivers, 20 lists in all, and
// ties the debugged file to what the linker really wrote.
TEST_F(DebugArguments, EveryCoreDriverAndConfiguration)
{
    // The linked output as benchbuild's linker line names it.
    std::map<std::string, std::string> outputs;
    for (const char* name : {"Debug", "Release"}) {
        e2e::RunResult built = Run({"app.ztp", "-build", name, "-log", "all"});
        std::smatch match;
        // The search stays within one line, and group 2 takes the text after "-o" up to the next
        // white space. The match refers into built.out, so the result must stay in a named
        // variable until the group has been copied.
        ASSERT_TRUE(std::regex_search(built.out, match, std::regex(R"(joinex(\.exe)? [^\n]* -o (\S+))")))
            << built.out;
        outputs[name] = match[2];
    }

    PmProject project;
    ASSERT_EQ(project.Load(platform::ToStoredPath(folder_.Path("app.ztp")), false, nullptr), PmProject::LoadOk);
    std::vector<PmConfiguration*> configurations;
    project.GetConfigs(&configurations);
    ASSERT_EQ(configurations.size(), 2u);
    // Both tables are indexed by the processor variant's list position: position 2, for example,
    // means core "sam8xrc" with "iosam8xRC.ddf".
    const char* const kCores[] = {"sam8", "sam8x", "sam8xrc", "sam8xri", "sam8xrcri"};
    const char* const kFiles[] = {"iosam8.ddf", "iosam8x.ddf", "iosam8xRC.ddf", "iosam8xRI.ddf", "iosam8xRCRI.ddf"};
    for (PmConfiguration* configuration : configurations) {
        PmiConfiguration& imp = *configuration->Imp();
        PmDebugger debugger = configuration->ToolChain().GetActiveDebugger();
        ASSERT_TRUE(debugger);
        EXPECT_EQ(debugger.Name(), "Probix");
        COHSettings* general = ToolSettings(imp, imp.GeneralTool());
        COHSettings* probix = ToolSettings(imp, imp.FindDebugger(L"Probix"));
        ASSERT_TRUE(general && probix);
        auto* variant = dynamic_cast<COHListOption*>(FindOption(*general, "GeneralProcessorVariant"));
        auto* driver = dynamic_cast<COHDynListOption*>(FindOption(*probix, "DynDriver"));
        ASSERT_TRUE(variant && driver);
        // A newly created project starts with the simulator driver; this is checked before the
        // loop overwrites the value.
        EXPECT_EQ(driver->ValueRef().value, "MIMICDRV");
        std::string toolkit;
        ASSERT_TRUE(configuration->ExpandVar("$TOOLKIT_DIR$", &toolkit));

        for (unsigned core = 0; core < 5; ++core) {
            for (const char* chosen : {"MIMICDRV", "PODLINK"}) {
                // The options are changed in place in the loaded project. Both are set on every
                // pass, so nothing carries over from the pass before.
                variant->ValueRef().current = core;
                driver->ValueRef().value = chosen;
                std::list<std::string> got;
                debugger.GetToolArguments(&got, configuration);
                const std::string ddf = std::string("$TOOLKIT_DIR$\\config\\") + kFiles[core];
                // The common part has 16 entries, with the value of "/file" left empty at index 9.
                // The simulator adds 4, making 20; the emulator adds 10, making 26, with its
                // communication settings ahead of the driver.
                std::vector<std::string> expected{"-ef", "FF", "/proc", "coredesc.dll", "/plugin", "rtlhook.dll",
                                                  "/kernel", "kernel.dll", "/file", "", "--core", kCores[core],
                                                  "/runto", "main", "-p", ddf};
                if (std::string(chosen) == "MIMICDRV")
                    expected.insert(expected.end(), {"-d", "sim", "/driver", "mimicdrv.dll"});
                else
                    expected.insert(expected.end(), {"-ef", "FF", "-ei", "-et", "8", "-spCOM1:115200,N,8,2,NONE",
                                                     "-d", "emu", "/driver", "podlink.dll"});
                std::vector<std::string> arguments(got.begin(), got.end());
                // The sizes must agree before index 9 is read, so this check is fatal.
                ASSERT_EQ(arguments.size(), expected.size()) << configuration->Name() << " " << core << chosen;
                // The file path may be spelled differently from the linker's. It is copied over
                // here so that the whole-list comparison passes over it, and is then compared on
                // its own with both sides in POSIX form.
                expected[9] = arguments[9];
                EXPECT_EQ(arguments, expected) << configuration->Name() << " " << core << chosen;
                EXPECT_EQ(platform::ToPosixPath(arguments[9]), platform::ToPosixPath(outputs[configuration->Name()]));
                const std::string shipped = toolkit + "/config/" + kFiles[core];
                // The file names have mixed case and the file system may tell cases apart, so the
                // lookup ignores case before existence is tested.
                EXPECT_TRUE(std::filesystem::exists(platform::FindPathIgnoringCase(platform::ToPosixPath(shipped))))
                    << shipped;
            }
        }
    }
}

// The engine lists the chain's driver tools to the debugger library, which builds the driver
// choice from them.
TEST_F(DebugArguments, DriverChoiceListsTheChainsDrivers)
{
    PmProject project;
    ASSERT_EQ(project.Load(platform::ToStoredPath(folder_.Path("app.ztp")), false, nullptr), PmProject::LoadOk);
    std::vector<PmConfiguration*> configurations;
    project.GetConfigs(&configurations);
    PmiConfiguration& imp = *configurations.at(0)->Imp();
    auto* driver = dynamic_cast<COHDynListOption*>(FindOption(*ToolSettings(imp, imp.FindDebugger(L"Probix")), "DynDriver"));
    ASSERT_NE(driver, nullptr);
    // The call is made for its effect on the driver option, whose entries are read afterwards; the
    // arguments themselves are dropped.
    std::list<std::string> ignored;
    configurations[0]->ToolChain().GetActiveDebugger().GetToolArguments(&ignored, configurations[0]);
    std::vector<std::string> items;
    for (const COHDynListEntry& entry : driver->Desc().Entries())
        items.push_back(entry.value + "=" + entry.name);
    // Comparing vectors fixes the order of the choices as well as their values and shown names.
    EXPECT_EQ(items, (std::vector<std::string>{"MIMICDRV=Simulator", "PODLINK=Emulator"}));
}

}  // namespace
