/*
 * Tests the converter at three depths: the registered option sets, the librarian's behaviours, and
 * the built modules loaded through their exported entries. The first two link the converter code
 * directly and build their own registry. The last uses dlopen and sees just what the engine would
 * see, so it also covers the life of converter objects and the unload.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettingsKinds.h"
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"
#include "ide/targetdesc/Sam8Options.h"
#include "ide/targetdesc/debugger/test/DbgTestSupport.h"
#include "ide/targetdesc/projconv/ProjconvLibrarian.h"
#include "ide/targetdesc/projconv/ProjconvOptionSets.h"
#include "ide/targetdesc/projconv/ProjconvYtd.h"

namespace {

// The option sets' levels and pages: the engine rolls stored settings back to their level, so
// the levels are those the earlier tool chain wrote.
TEST(ProjconvOptionSets, ToolsLevelsAndPages)
{
    // What one tool should look like after registration: its name, final level and pages in order.
    struct Expected {
        const char* tool;
        int version;
        std::vector<std::string> pages;
    };
    for (bool library : {false, true}) {
        std::unique_ptr<COHRegistryI> registry = CreateOptionRegistry();
        projconv::RegisterOptionSets(*registry, library);
        // The checks need members that are reached through COHRegistryBase; a reference cast
        // throws if the registry is of another type.
        auto& base = dynamic_cast<COHRegistryBase&>(*registry);
        // Listed in registration order, because the comparison below goes by index.
        std::vector<Expected> expected = {
            {"QUILLC", 6,
             {"COMPILER-LANGUAGE", "COMPILER-CODE", "COMPILER-OUTPUT", "CC-LIST", "CC-PREPROCESSOR", "CC-DIAGNOSTICS"}},
            {"QUILLA", 0, {"ASM-LANGUAGE", "ASM-OUTPUT", "ASM-LIST", "ASM-PREPROCESSSOR", "ASM-DIAGNOSTICS"}},
        };
        if (library) {
            expected.push_back({"PACKO", 0, {"PACKO-LIBRARY"}});
        } else {
            expected.push_back({"JOINEX", 13,
                                {"JOINEX-OUTPUT", "JOINEX-EXTRA-OUTPUT", "JOINEX-DEFINE", "JOINEX-ERROR",
                                 "JOINEX-LIST", "JOINEX-INCLUDE", "JOINEX-PROCESSING"}});
            expected.push_back(
                {"PROBIX", 1, {"DEBUGGER-SETUP", "DEBUGGER-EMULATOR", "DEBUGGER-COMMUNICATION", "GENERIC"}});
        }
        // Fatal on purpose, as the loop indexes the members by the expected count.
        ASSERT_EQ(base.Members().size(), expected.size()) << library;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(base.Members()[i]->Name(), expected[i].tool);
            EXPECT_EQ(base.Members()[i]->Version(), expected[i].version) << expected[i].tool;
            EXPECT_EQ(base.Members()[i]->Pages(), expected[i].pages) << expected[i].tool;
        }
        EXPECT_EQ(base.General()->Version(), 0);
        EXPECT_EQ(base.General()->Pages(), (std::vector<std::string>{"GENERAL-TARGET", "GENERAL-TARGET-DIR"}));
        const projconv::CompilerSteps& steps = projconv::CompilerStepsDone();
        EXPECT_TRUE(steps.common && steps.warningsAreErrors && steps.runtimeInfo);
    }
}

// The default library file and the librarian's arguments.
TEST(ProjconvLibrarian, DefaultOutputAndArguments)
{
    std::unique_ptr<COHRegistryI> registry = CreateOptionRegistry();
    projconv::RegisterOptionSets(*registry, true);
    std::unique_ptr<COHGeneralSettings> general(registry->CreateGeneralSettings(false, "Release\\"));
    std::unique_ptr<COHToolSettings> packo(registry->CreateToolSettings("PACKO", false));
    dbgtest::Holder holder;
    holder.name = "lib1";
    // The mediator works on the objects created above, so the values set through it are the ones
    // the behaviours and the argument list read.
    COHSimpleMediator m(packo.get(), packo.get(), general.get(), &holder, nullptr);
    // These choices give "c1", "l", "s" and "e" in turn, which after "ul" and "lib1" make
    // "ullib1c1lse.r18".
    sam8::GeneralProcessorVariant.ValueRef(m).current = 0;
    sam8::GeneralCodeModel.ValueRef(m).current = 1;
    sam8::OGeneralDataModel.ValueRef(m).current = 0;
    sam8::GeneralEeprom.ValueRef(m) = 1;
    const auto& output = projconv::PACKOOutput.Desc().Behavior();
    // Starts with a text unlike the expected name, so the check proves that the value was
    // replaced.
    std::string value = "\x01";
    EXPECT_TRUE(output.UpdateValue(value, m));
    EXPECT_EQ(value, "$TOOLKIT_DIR$\\LIB\\ullib1c1lse.r18");
    // UpdateValue changes only the string passed to it. The value must be stored in the option for
    // the override behaviour to find it when it writes "-o".
    projconv::PACKOOutput.ValueRef(m) = value;
    COHArgList args;
    packo->AppendArguments(args, packo.get(), general.get(), true, &holder, nullptr);
    // The inputs' option has an empty text, for which the option library appends nothing: the
    // engine passes the inputs itself.
    EXPECT_EQ(args, (COHArgList{"-o", "$TOOLKIT_DIR$\\LIB\\ullib1c1lse.r18"}));

    // A name the user typed stays; an empty one is refused.
    projconv::PACKOOverride.ValueRef(m) = 1;
    value = "mine.r18";
    // With the override on, the output option is enabled, so UpdateValue returns false and leaves
    // the text alone.
    EXPECT_FALSE(output.UpdateValue(value, m));
    EXPECT_EQ(value, "mine.r18");
    std::string message;
    EXPECT_TRUE(output.Validate("mine.r18", m, message));
    EXPECT_FALSE(output.Validate("", m, message));
    EXPECT_EQ(message, "You have to type a libarary file name");
}

// The library entries, as the engine meets them.
TEST(ProjconvModules, EntriesAndConverterObjects)
{
    for (const char* name : {"projconv", "projconvlib"}) {
        const std::string path = std::string(ZT_DIST_DIR) + "/common/bin/" + name + ".so";
        // RTLD_LOCAL keeps each module's symbols to itself, as both export the same entry names.
        // RTLD_NOW makes an unresolved symbol fail here instead of at a later call.
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        auto version = reinterpret_cast<int (*)()>(::dlsym(library, "YtdInterfaceVersion"));
        auto create = reinterpret_cast<YtdBase* (*)()>(::dlsym(library, "CreateYtdDLL"));
        auto help = reinterpret_cast<bool (*)()>(::dlsym(library, "SupportsContextHelp"));
        auto helpId = reinterpret_cast<int (*)(int)>(::dlsym(library, "GetHelpId"));
        ASSERT_TRUE(version && create && help && helpId);
        EXPECT_EQ(::dlsym(library, "GetToolkitID"), nullptr);
        EXPECT_EQ(version(), 7);
        // No converter object exists yet, so the help entries take their null branch and return
        // false and 0.
        EXPECT_FALSE(help());
        EXPECT_EQ(helpId(5), 0);
        // Each call makes a new object that the caller must delete. The module remembers only the
        // latest, so the help entries now answer through the second.
        std::unique_ptr<YtdBase> first(create());
        std::unique_ptr<YtdBase> second(create());
        EXPECT_NE(first.get(), second.get());
        EXPECT_FALSE(help());
        const bool lib = std::string(name) == "projconvlib";
        std::string text;
        second->TargetName(text);
        EXPECT_EQ(text, lib ? "SAM8@ - Library" : "SAM8@ - Application");
        second->LinkerName(text);
        EXPECT_EQ(text, lib ? "PACKO" : "JOINEX");
        second->DebuggerName(text);
        EXPECT_EQ(text, lib ? "" : "PROBIX");
        second->HelpFileName(text);
        EXPECT_EQ(text, "ztsam8.hlp");
        second->Version(text);
        EXPECT_EQ(text, "1.00");
        EXPECT_EQ(second->ArchiveVersion(), 2);
        EXPECT_EQ(second->ConverterFlag(), 1);
        std::vector<YtdExtensionEntry> extensions;
        second->GetExtensionMap(extensions);
        // The twelve entries are 2 for the compiler, 3 for the assembler, 1 for object files and 6
        // for web content. Index 5 is therefore the object file entry, which has no tool, and
        // index 11 the last web one.
        ASSERT_EQ(extensions.size(), 12u);
        EXPECT_EQ(extensions[0].input, ".c");
        EXPECT_EQ(extensions[5].input, ".r18");
        EXPECT_EQ(extensions[5].tool, "");
        EXPECT_EQ(extensions[11].tool, "@PAGESMITH@QUILLC");
        std::vector<YtdToolEntry> tools;
        second->GetToolExecutables(tools);
        ASSERT_EQ(tools.size(), 4u);
        EXPECT_EQ(tools[2].executable, lib ? "packo.exe" : "joinex.exe");
        EXPECT_EQ(tools[2].role, 3);
        EXPECT_EQ(tools[3].role, 6);
        // Both objects must go before dlclose, because their destructors are code inside the
        // module. DefineSettings was not called, so the common compiler step is unset and the
        // module's unload check returns without a prompt.
        first.reset();
        second.reset();
        ::dlclose(library);
    }
}

}  // namespace
