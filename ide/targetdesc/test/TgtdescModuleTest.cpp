/*
 * Loads the built module as a dynamic library, obtains its tool chain part through the exported
 * function and lets the part declare its options in a registry created by this program. Settings
 * are then created from that registry and rendered into a librarian command line, so the
 * declarations have to work across the module boundary. Each step needs the one before it, which
 * is why assertions stop the test at the first failure.
 */
#include <gtest/gtest.h>

#include "ide/projectmanager/engine/PmtTool.h"
#include "ide/projectmanager/engine/PmtToolChainPart.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"
#include "platform/DynamicLibrary.h"

namespace {

class Holder : public COHSettingsHolder {
public:
    // No tool can be looked up by name; the librarian and the General settings are passed to the
    // calls directly.
    COHToolSettings* GetToolSettings(const std::string&) const override { return nullptr; }
    std::string GetProjectName() const override { return "lib"; }
    std::string GetProjectPath() const override { return "\\p"; }
    std::string GetInputPath() const override { return "DUMMY"; }
    std::string GetOutputPath() const override { return "\\p\\a.r18"; }
};

TEST(TgtdescModule, OnePartDeclaresItsOptionsInTheEnginesRegistry)
{
    std::string error;
    // Declared before the registry and the settings and so destroyed after them, as they work with
    // declarations that come from the module.
    std::unique_ptr<platform::DynamicLibrary> library =
        platform::DynamicLibrary::Load(std::string(ZT_DIST_DIR) + "/sam8/bin/tgtdesc.dll", error);
    ASSERT_NE(library, nullptr) << error;
    auto* create = library->EntryAs<CreateToolChainPart2Function>(kCreateToolChainPart2, error);
    ASSERT_NE(create, nullptr) << error;
    PmtToolChainPart* part = create();
    ASSERT_NE(part, nullptr);
    // A second call returns the same object, so the part is shared and the test does not delete
    // it.
    EXPECT_EQ(create(), part);
    std::vector<PmtTool*> tools;
    EXPECT_EQ(part->GetTools(tools), 5);
    EXPECT_EQ(tools[0]->DisplayName(), L"General Options");
    EXPECT_EQ(tools[3]->Description(), L"Linking");

    // The registry is this program's, the declarations the module's.
    std::unique_ptr<COHRegistryI> registry = CreateOptionRegistry();
    // Declares the options in the registry passed in and returns that same registry. It has to run
    // before the settings below can be created.
    EXPECT_EQ(part->GetOptionPages(registry.get()), registry.get());
    std::unique_ptr<COHGeneralSettings> general(registry->CreateGeneralSettings(false, "Release\\"));
    std::unique_ptr<COHToolSettings> librarian(registry->CreateToolSettings("PACKO", false));
    ASSERT_NE(librarian, nullptr);
    Holder holder;
    COHArgList args;
    librarian->AppendArguments(args, librarian.get(), general.get(), false, &holder, nullptr);
    librarian->AppendArguments(args, librarian.get(), general.get(), true, &holder, nullptr);
    // The output is made of the project folder, the prefix given to the General settings, Exe and
    // the project name.
    EXPECT_EQ(args, (COHArgList{"\\p\\a.r18", "-o", "\\p\\Release\\Exe\\lib.r18"}));
    std::string exe;
    EXPECT_EQ(general->GetExePath(exe), "Release\\Exe");
    general.reset();
    librarian.reset();
}

}  // namespace
