#include <gtest/gtest.h>

#include "ide/projectmanager/engine/options/COHSettingsKinds.h"
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"
#include "ide/targetdesc/Sam8OptionSets.h"
#include "ide/targetdesc/Sam8Options.h"

namespace {

class Holder : public COHSettingsHolder {
public:
    COHToolSettings* GetToolSettings(const std::string& name) const override
    {
        auto it = tools.find(name);
        return it == tools.end() ? nullptr : it->second;
    }
    std::string GetProjectName() const override { return "app"; }
    std::string GetProjectPath() const override { return "\\home\\me\\app"; }
    std::string GetInputPath() const override { return "\\home\\me\\app\\a.s18"; }
    std::string GetOutputPath() const override { return "\\home\\me\\app\\Debug\\Obj\\a.r18"; }
    std::map<std::string, COHToolSettings*> tools;
};

// The option sets of the descriptor in a registry, with settings of a debug configuration.
struct Sets {
    std::unique_ptr<COHRegistryI> registry = CreateOptionRegistry();
    std::unique_ptr<COHGeneralSettings> general;
    std::unique_ptr<COHToolSettings> linker;
    std::unique_ptr<COHToolSettings> librarian;
    Holder holder;

    Sets()
    {
        DeclareSam8OptionSets(*registry);
        general.reset(registry->CreateGeneralSettings(true, "Debug\\"));
        linker.reset(registry->CreateToolSettings("JOINEX", true));
        librarian.reset(registry->CreateToolSettings("PACKO", true));
        holder.tools["JOINEX"] = linker.get();
        holder.tools["PACKO"] = librarian.get();
    }
    COHSimpleMediator Mediator(COHToolSettings* tool)
    {
        return COHSimpleMediator(tool, tool, general.get(), &holder, nullptr);
    }
};

TEST(Sam8Options, DeclaredSets)
{
    Sets sets;
    auto* registry = static_cast<COHRegistryBase*>(sets.registry.get());
    const COHGeneralSettingsDescriptor* general = registry->General();
    EXPECT_EQ(general->Options().size(), 18u);
    EXPECT_EQ(general->Pages().size(), 5u);
    EXPECT_EQ(general->Version(), 0);
    EXPECT_EQ(registry->FindMember("JOINEX")->Version(), 14);
    EXPECT_EQ(registry->FindMember("JOINEX")->FindOption("LibFile"), nullptr);
    EXPECT_NE(registry->FindMember("JOINEX")->FindOption("JoinexStackSize"), nullptr);
    EXPECT_EQ(registry->FindMember("PACKO")->Version(), 0);
    EXPECT_EQ(registry->FindMember("QUILLA")->Pages().back(), "COMMON-EXTRAOPTIONS");

    std::string path;
    EXPECT_EQ(sets.general->GetExePath(path), "Debug\\Exe");
    std::string kind;
    EXPECT_TRUE(sets.general->GetValue("lib/exe", kind));
    EXPECT_EQ(kind, "exe");

    // Debug and release configurations get the same General values.
    std::unique_ptr<COHGeneralSettings> release(sets.registry->CreateGeneralSettings(false, "Debug\\"));
    EXPECT_TRUE(release->IsSameAs(sets.general.get()));
}

TEST(Sam8Options, GeneralBehaviours)
{
    Sets sets;
    COHSimpleMediator m = sets.Mediator(sets.linker.get());
    EXPECT_EQ(sam8::GeneralProcessorVariant.ValueRef(m).current, 1u);
    EXPECT_EQ(sam8::GenRuntimeLibSelect.ValueRef(m).current, 1u);

    // SAM8xRI: no large code model.
    sam8::GeneralProcessorVariant.ValueRef(m).current = 3;
    COHOption* codeModel = m.GetOption(sam8::GeneralCodeModel.Descriptor());
    EXPECT_EQ(sam8::GeneralCodeModel.ValueRef(m).available, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(sam8::OGeneralDataModel.ValueRef(m).available, (std::vector<uint8_t>{1, 1}));
    sam8::GeneralProcessorVariant.ValueRef(m).current = 1;
    codeModel->Update(m);
    EXPECT_EQ(sam8::GeneralCodeModel.ValueRef(m).available, (std::vector<uint8_t>{1, 1}));

    // The runtime library file of CLIB follows the target.
    sam8::GeneralCodeModel.ValueRef(m).current = 1;
    sam8::GeneralEeprom.ValueRef(m) = 1;
    COHOption* library = sets.general->SettingsI().FindOption(sam8::GenRTLibraryPath.Descriptor());
    library->Update(m);
    EXPECT_EQ(sam8::GenRTLibraryPath.ValueRef(m), "$TOOLKIT_DIR$\\lib\\clsam8xlse.r18");

    // The stack size takes the code model's default once, and is checked by its range.
    COHOption* stack = sets.general->SettingsI().FindOption(sam8::GeneralStack.Descriptor());
    std::string text;
    stack->GetText(text);
    EXPECT_EQ(text, "\x01");
    EXPECT_TRUE(stack->Update(m));
    EXPECT_EQ(sam8::GeneralStack.ValueRef(m), "512");
    sam8::GeneralCodeModel.ValueRef(m).current = 0;
    EXPECT_FALSE(stack->Update(m));
    EXPECT_EQ(sam8::GeneralStack.ValueRef(m), "512");
    std::string message;
    EXPECT_FALSE(sam8::GeneralStack.Desc().Behavior().Validate("300", m, message));
    sam8::GeneralCodeModel.ValueRef(m).current = 1;
    EXPECT_TRUE(sam8::GeneralStack.Desc().Behavior().Validate("300", m, message));
}

TEST(Sam8Options, LinkerAndLibrarianArguments)
{
    Sets sets;
    COHSimpleMediator m = sets.Mediator(sets.linker.get());
    sam8::GeneralStack.ValueRef(m) = "0x100";
    sam8::GenRTLibraryPath.ValueRef(m) = "";
    sam8::GenRuntimeLibSelect.ValueRef(m).current = 1;
    sam8::GenLibOutFormatter.ValueRef(m).current = 2;
    COHArgList args;
    sets.linker->AppendArguments(args, sets.linker.get(), sets.general.get(), true, &sets.holder, nullptr);
    EXPECT_EQ(args, (COHArgList{"-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=100", "-D_CSTACK_SIZE=0",
                                "$TOOLKIT_DIR$\\lib\\clsam8xss.r18", "-e_medium_write=_formatted_write"}));

    COHSimpleMediator lm = sets.Mediator(sets.librarian.get());
    args.clear();
    sets.librarian->AppendArguments(args, sets.librarian.get(), sets.general.get(), true, &sets.holder, nullptr);
    EXPECT_EQ(args, (COHArgList{"-o", "\\home\\me\\app\\Debug\\Exe\\app.r18", "\\home\\me\\app\\Debug\\Obj\\a.r18"}));
    std::string output;
    EXPECT_TRUE(sets.librarian->GetOutputFile(output, "x", sets.librarian.get(), sets.general.get(), &sets.holder));
    EXPECT_EQ(output, "Debug\\Exe\\app.r18");
}

}  // namespace

namespace {

TEST(Sam8Options, AssemblerArguments)
{
    Sets sets;
    std::unique_ptr<COHToolSettings> assembler(sets.registry->CreateToolSettings("QUILLA", true));
    auto* registry = static_cast<COHRegistryBase*>(sets.registry.get());
    EXPECT_EQ(registry->FindMember("QUILLA")->Version(), 2);
    COHArgList args;
    assembler->AppendArguments(args, assembler.get(), sets.general.get(), false, &sets.holder, nullptr);
    EXPECT_EQ(args, (COHArgList{"\\home\\me\\app\\a.s18", "-v1", "-O\\home\\me\\app\\Debug\\Obj\\", "-s+", "-M<>",
                                "-r", "-D__CODE_MODEL_SMALL__", "-D__DATA_MODEL_SMALL__", "-w+",
                                "-I$TOOLKIT_DIR$\\INC\\"}));
    std::string output;
    EXPECT_TRUE(assembler->GetOutputFile(output, "x", assembler.get(), sets.general.get(), &sets.holder));
    EXPECT_EQ(output, "Debug\\Obj\\$FILE_BNAME$.r18");

    std::unique_ptr<COHToolSettings> release(sets.registry->CreateToolSettings("QUILLA", false));
    args.clear();
    release->AppendArguments(args, release.get(), sets.general.get(), false, &sets.holder, nullptr);
    EXPECT_EQ(std::count(args.begin(), args.end(), "-r"), 0);
}

TEST(Sam8Options, AssemblerBehaviours)
{
    Sets sets;
    std::unique_ptr<COHToolSettings> assembler(sets.registry->CreateToolSettings("QUILLA", false));
    COHSimpleMediator m = sets.Mediator(assembler.get());
    sam8::GeneralCodeModel.ValueRef(m).current = 1;
    sam8::ADefines.ValueRef(m) = "user\r\n__CODE_MODEL_SMALL__";
    COHOption* defines = assembler->SettingsI().FindOption(sam8::ADefines.Descriptor());
    EXPECT_TRUE(defines->Update(m));
    EXPECT_EQ(sam8::ADefines.ValueRef(m), "USER\r\n__CODE_MODEL_LARGE__");

    sam8::AList.ValueRef(m) = 1;
    sam8::MacExps.ValueRef(m) = 0;
    sam8::AWarnEnable.ValueRef(m).current = 1;
    sam8::AWarnWhat.ValueRef(m).current = 2;
    sam8::AWarnRange1.ValueRef(m) = "10";
    sam8::AWarnRange2.ValueRef(m) = "12";
    sam8::AExtraOptionsCheck.ValueRef(m) = 1;
    sam8::AExtraOptions.ValueRef(m) = "-a  -b\r\n\"x y\"";
    COHArgList args;
    for (const COHOptionDescriptor* descriptor : {sam8::AListing.Descriptor(), sam8::AWarnEnable.Descriptor(),
                                                  sam8::AExtraOptions.Descriptor()})
        assembler->SettingsI().FindOption(descriptor)->AppendArgs(args, m);
    EXPECT_EQ(args, (COHArgList{"-cE", "-w-10-12", "-a", "-b", "x y"}));

    std::string message;
    EXPECT_TRUE(sam8::PageLength.Desc().Behavior().Validate("0x20", m, message));
    EXPECT_FALSE(sam8::PageLength.Desc().Behavior().Validate("151", m, message));
    EXPECT_FALSE(sam8::PageLength.Desc().Behavior().Validate("12abc", m, message));
}

}  // namespace
