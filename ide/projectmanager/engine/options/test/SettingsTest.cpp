/*
 * Builds a small registry of tool descriptors, creates settings from it and checks the arguments,
 * output paths, copies, comparisons and saved forms they produce. Chain supplies the options,
 * registry and descriptors, while Holder lets the settings of one tool reach those of another by
 * name. Most tests create settings through the registry; the version test makes standalone
 * descriptors instead. Saved data follows a fixed order: a descriptor prepares for the stored
 * version, or a registry loads its stored tool order, before any settings are read.
 */
#include <gtest/gtest.h>

#include "ide/projectmanager/engine/options/CGuByteStream.h"
#include "ide/projectmanager/engine/options/COHDeclarators.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettingsKinds.h"
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

class Holder : public COHSettingsHolder {
public:
    // Returns null for a tool that was not put into the map, so a test can leave the holder empty
    // when no other tool matters.
    COHToolSettings* GetToolSettings(const std::string& name) const override
    {
        auto it = tools.find(name);
        return it == tools.end() ? nullptr : it->second;
    }
    std::string GetProjectName() const override { return "app"; }
    std::string GetProjectPath() const override { return "\\p\\app"; }
    std::string GetInputPath() const override { return "$PROJ_DIR$\\main.s"; }
    std::string GetOutputPath() const override { return "DUMMY"; }
    // The pointers are not owned: each test keeps its settings in a unique_ptr and must keep them
    // alive while the holder is used.
    std::map<std::string, COHToolSettings*> tools;
};

// A small tool chain: general settings with the three folders and a binary kind, a linker with
// a local and a configuration-only option and an output option, a translator.
struct Chain {
    COHConf::Edit exePath{"ExePath", 0, {1}, COHSwitch(), "Exe", "Exe"};
    COHConf::Edit objPath{"ObjPath", 0, {2}, COHSwitch(), "Obj", "Obj"};
    COHConf::Edit listPath{"ListPath", 0, {3}, COHSwitch(), "List", "List"};
    COHConf::Edit binary{"GOutputBinary", 0, {4}, COHSwitch(), "Exe", "Exe"};
    COHConf::Edit output{"Output", 0, {5}, COHSwitch("-o", ""), "app.d18", "app.d18"};
    COHConf::Check map{"Map", 0, 6, COHSwitch("-x"), uint8_t(1)};
    COHConf::Check local{"Local", 0, 7, COHSwitch("-L"), uint8_t(1)};
    COHConf::Check debugInfo{"Debug", 0, 8, COHSwitch("-r"), uint8_t(0), uint8_t(1), nullptr};
    COHConf::Check added{"Added", 0, 9, COHSwitch("-new"), uint8_t(1)};
    // Declared after the options, so it is destroyed before them: the descriptors it holds refer
    // to options that are members of this struct.
    std::unique_ptr<COHRegistryI> registry = CreateOptionRegistry();
    COHToolSettingsDescriptor* linker = nullptr;
    COHToolSettingsDescriptor* assembler = nullptr;

    // The flag only swaps the order in which the linker and the translator are created; their
    // options are the same either way. The binary test needs two such registries whose tool
    // positions differ.
    explicit Chain(bool linkerFirst = false)
    {
        // Desc() gives a const descriptor, hence the cast. This mark makes Local the one option
        // that a Clone(false) keeps and that the linker emits when asked for local arguments.
        const_cast<COHCheckDescriptor&>(local.Desc()).SetLocal(true);
        COHGeneralSettingsDescriptor* general = registry->CreateGeneralSettingsDescriptor(0);
        general->SetExePathOption(&exePath.Desc());
        general->SetObjPathOption(&objPath.Desc());
        general->SetListPathOption(&listPath.Desc());
        general->AddOption(binary.Descriptor());
        if (linkerFirst)
            linker = registry->CreateLinkerSettingsDescriptor("JOINEX", 0);
        assembler = registry->CreateTranslatorSettingsDescriptor("QUILLA", 0);
        assembler->AddOption(debugInfo.Descriptor());
        if (!linkerFirst)
            linker = registry->CreateLinkerSettingsDescriptor("JOINEX", 0);
        linker->AddPage("COMMON-EXTRAOPTIONS");
        // Set before the other options, so Output comes first in the linker's option order, ahead
        // of Map and Local; the argument and name lists checked below depend on that order.
        linker->SetOutputOption(output.Descriptor());
        linker->AddOption(map.Descriptor());
        linker->AddOption(local.Descriptor());
    }
};

TEST(COHSettings, ArgumentsAndOutputFiles)
{
    Chain chain;
    Holder holder;
    std::unique_ptr<COHGeneralSettings> general(chain.registry->CreateGeneralSettings(true, "Debug\\"));
    std::string path;
    EXPECT_EQ(general->GetExePath(path), "Debug\\Exe");
    std::unique_ptr<COHToolSettings> linker(chain.registry->CreateToolSettings("JOINEX", true));
    std::unique_ptr<COHToolSettings> assembler(chain.registry->CreateToolSettings("QUILLA", true));
    // An unknown tool name yields null here instead of an exception.
    EXPECT_EQ(chain.registry->CreateToolSettings("NOPE", true), nullptr);
    // Lets the assembler's mediator at the end of the test find the linker, which it is not given
    // directly.
    holder.tools["JOINEX"] = linker.get();

    COHArgList args;
    // The boolean splits the linker's options: false yields the local one, -L, and true yields the
    // others, -o app.d18 and -x. Arguments are appended, so the list is cleared between calls.
    linker->AppendArguments(args, linker.get(), general.get(), false, &holder, nullptr);
    EXPECT_EQ(args, (COHArgList{"-L"}));
    args.clear();
    linker->AppendArguments(args, linker.get(), general.get(), true, &holder, nullptr);
    EXPECT_EQ(args, (COHArgList{"-o", "app.d18", "-x"}));
    args.clear();
    // For the translator the same false yields its input path, taken unexpanded from the holder,
    // and then -r, although that option is not marked local.
    assembler->AppendArguments(args, assembler.get(), general.get(), false, &holder, nullptr);
    EXPECT_EQ(args, (COHArgList{"$PROJ_DIR$\\main.s", "-r"}));

    std::string out;
    // A translator places the given name in the object folder: Debug\, Obj and main.r18 become
    // Debug\Obj\main.r18.
    EXPECT_TRUE(assembler->GetOutputFile(out, "main.r18", assembler.get(), general.get(), &holder));
    EXPECT_EQ(out, "Debug\\Obj\\main.r18");
    // The linker disregards the name passed in and puts its own output option, app.d18, in the
    // executable folder.
    EXPECT_TRUE(linker->GetOutputFile(out, "ignored", linker.get(), general.get(), &holder));
    EXPECT_EQ(out, "Debug\\Exe\\app.d18");
    COHSimpleMediator linking(linker.get(), linker.get(), general.get(), &holder, nullptr);
    // ValueRef writes through the mediator into the linker's settings, so the next call sees the
    // new value. A value that already starts with $PROJ_DIR$ comes back as it is, without the
    // Debug\Exe folder in front.
    chain.output.ValueRef(linking) = "$PROJ_DIR$\\x.d18";
    EXPECT_TRUE(linker->GetOutputFile(out, "ignored", linker.get(), general.get(), &holder));
    EXPECT_EQ(out, "$PROJ_DIR$\\x.d18");

    COHSimpleMediator mediator(assembler.get(), assembler.get(), general.get(), &holder, nullptr);
    EXPECT_EQ(mediator.GetLinkerCategory(), "JOINEX");
    // Gives the value just written to the linker's settings, not the holder's DUMMY, which shows
    // that the mediator went through the holder to the linker.
    EXPECT_EQ(mediator.GetOutputFile(), "$PROJ_DIR$\\x.d18");

    std::string kind;
    // The key is not the name of an option in Chain, so the general settings must answer it
    // themselves.
    EXPECT_TRUE(general->GetValue("lib/exe", kind));
    EXPECT_EQ(kind, "exe");
}

TEST(COHSettings, CopiesAndComparison)
{
    Chain chain;
    std::unique_ptr<COHToolSettings> full(chain.registry->CreateToolSettings("JOINEX", false));
    // Of the three options Output, Map and Local, the copy without non-local ones keeps only
    // Local.
    std::unique_ptr<COHToolSettings> localOnly(full->Clone(false));
    EXPECT_EQ(localOnly->SettingsI().WantNonLocal(), 0);
    ASSERT_EQ(localOnly->SettingsI().Options().size(), 1u);
    EXPECT_EQ(localOnly->SettingsI().Options()[0]->GetDescriptor(), chain.local.Descriptor());

    // The comparison has a direction: the copy's single option is matched in the full settings,
    // but Output and Map of the full settings have no counterpart in the copy.
    EXPECT_TRUE(localOnly->IsSameAs(full.get()));
    EXPECT_FALSE(full->IsSameAs(localOnly.get()));
    // Filled in reverse order with clones, to show that the order of options does not affect
    // equality.
    std::unique_ptr<COHToolSettings> reordered(chain.linker->NewSettings());
    for (auto it = full->SettingsI().Options().rbegin(); it != full->SettingsI().Options().rend(); ++it)
        reordered->SettingsI().SetOption((*it)->Clone());
    EXPECT_TRUE(full->IsSameAs(reordered.get()));

    size_t count = reordered->SettingsI().Options().size();
    // Setting an option whose descriptor is already present replaces the old one and puts the new
    // one last. Output was set last in the loop; now Map is last and the count is unchanged.
    reordered->SettingsI().SetOption(chain.map.Descriptor()->NewOption(false));
    EXPECT_EQ(reordered->SettingsI().Options().size(), count);
    EXPECT_EQ(reordered->SettingsI().Options().back()->GetDescriptor(), chain.map.Descriptor());
}

TEST(COHSettings, XmlRoundTripAndUpgrade)
{
    Chain chain;
    std::unique_ptr<COHToolSettings> saved(chain.registry->CreateToolSettings("JOINEX", false));
    PxXmlTree tree("settings");
    PxXmlNode data = tree.Root().NewChild("data");
    saved->WriteXml(data);
    int version = -1;
    data.GetValue("version", version);
    EXPECT_EQ(version, 0);

    // The next version of the descriptor adds an option and drops another.
    chain.linker->NextVersion();
    // These changes belong to the version just begun, while the XML written above still carries
    // version 0.
    chain.linker->AddOption(chain.added.Descriptor());
    chain.linker->RemoveOption(chain.map.Descriptor());

    // Must precede the reading: it checks the stored version and option names against the
    // descriptor's history.
    chain.registry->PrepareRead("JOINEX", data);
    std::unique_ptr<COHToolSettings> read(chain.linker->NewSettings());
    read->ReadXml(data);
    // The count cannot tell old from new, since version 0 had Output, Map and Local and the next
    // has Output, Local and Added. The names compared after UpgradeOptions show the difference.
    EXPECT_EQ(read->SettingsI().Options().size(), 3u);
    Holder holder;
    read->UpdateValues(read.get(), nullptr, &holder, nullptr);
    read->UpgradeOptions();
    std::vector<std::string> names;
    for (const auto& option : read->SettingsI().Options())
        names.push_back(option->GetDescriptor()->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Output", "Local", "Added"}));

    // The version is the current one, so the exception comes from the unknown option name. The
    // same node passes quietly under a tool name the registry lacks.
    PxXmlNode unknown = tree.Root().NewChild("unknown");
    unknown.AddValue("version", 1);
    unknown.NewChild("option").AddValue("name", "Nothing");
    EXPECT_THROW(chain.registry->PrepareRead("JOINEX", unknown), CGiMessageException);
    chain.registry->PrepareRead("NOPE", unknown);
}

TEST(COHSettingsDescriptor, VersionHistory)
{
    COHConf::Check a{"A", 0, 1, COHSwitch("-a"), uint8_t(0)};
    // The history starts at 2, so data of version 1 is refused, while version 2 stays readable
    // after NextVersion.
    COHToolSettingsDescriptor descriptor("T", 2, COHToolSettingsDescriptor::kIndependent);
    descriptor.AddOption(a.Descriptor());
    descriptor.NextVersion();
    PxXmlTree tree("data");
    tree.Root().AddValue("version", 1);
    EXPECT_THROW(descriptor.PrepareRead(tree.Root()), CGiMessageException);
    PxXmlTree two("data");
    two.Root().AddValue("version", 2);
    descriptor.PrepareRead(two.Root());
    EXPECT_EQ(descriptor.LoadedVersion(), 2);

    COHToolSettingsDescriptor jump("J", 2, COHToolSettingsDescriptor::kIndependent);
    // Jumping from 2 to 5 leaves 3 and 4 undefined, and data claiming either is refused.
    jump.BeginVersion(5);
    EXPECT_EQ(jump.Version(), 5);
    for (int v : {3, 4}) {
        PxXmlTree data("data");
        data.Root().AddValue("version", v);
        EXPECT_THROW(jump.PrepareRead(data.Root()), CGiMessageException) << v;
    }
    std::unique_ptr<COHToolSettings> settings(jump.CreateSettings(false));
    std::string out = "kept";
    // Without an output option the call returns false and leaves the caller's string alone.
    EXPECT_FALSE(settings->GetOutputFile(out, "x", settings.get(), nullptr, nullptr));
    EXPECT_EQ(out, "kept");
}

TEST(COHRegistry, BinaryFormsFollowTheStoredOrder)
{
    Chain storing;
    CGuMemoryStream stream;
    // The tool order goes into the stream ahead of the settings and has to be read back in that
    // sequence.
    storing.registry->StoreBinary(stream);
    std::unique_ptr<COHToolSettings> settings(storing.registry->CreateToolSettings("JOINEX", true));
    settings->StoreBinary(stream, storing.registry.get());

    // Another registry with the tools defined in the other order reads the same stream.
    Chain reading(true);
    // Members() keeps this registry's own order, JOINEX first. After LoadBinary, MemberAt follows
    // the stored order, where QUILLA is 0 and JOINEX is 1.
    EXPECT_EQ(static_cast<COHRegistryBase*>(reading.registry.get())->Members()[0]->Name(), "JOINEX");
    auto* base = static_cast<COHRegistryBase*>(reading.registry.get());
    CGuMemoryStream in(stream.Bytes());
    base->LoadBinary(in);
    EXPECT_EQ(base->MemberAt(1)->Name(), "JOINEX");
    std::unique_ptr<COHToolSettings> loaded(reading.registry->LoadToolSettings(in));
    EXPECT_EQ(loaded->Name(), "JOINEX");
    EXPECT_EQ(loaded->SettingsI().Options().size(), 3u);
    EXPECT_EQ(loaded->SettingsI().Debug(), 1);

    // The explicit length makes a stream of exactly one byte, from which loading general settings
    // must throw.
    CGuMemoryStream bad(std::string("\x07", 1));
    EXPECT_THROW(reading.registry->LoadGeneralSettings(bad), CGiMessageException);
}

}  // namespace

namespace {

// A debugger's settings name the driver they depend on through their second key option; the
// linker's settings, without one, name nothing.
TEST(COHSettings, DependentNameIsTheSecondKeyOption)
{
    Chain chain;
    Holder holder;
    COHConf::Edit driver{"DynDriver", 0, {10}, COHSwitch(), "MIMICDRV", "MIMICDRV"};
    COHConf::Check verbose{"Verbose", 0, 11, COHSwitch("-v"), uint8_t(1)};
    // Added to the finished chain, but before CreateToolSettings looks the name up, as an unknown
    // name would give null.
    COHToolSettingsDescriptor* debugger = chain.registry->CreateIndependentSettingsDescriptor("Probix", 0);
    debugger->AddOption(verbose.Descriptor());
    debugger->SetSecondOption(driver.Descriptor());
    std::unique_ptr<COHGeneralSettings> general(chain.registry->CreateGeneralSettings(true, "Debug\\"));
    std::unique_ptr<COHToolSettings> settings(chain.registry->CreateToolSettings("Probix", true));
    std::string name;
    EXPECT_TRUE(settings->GetDependentName(name, general.get(), &holder));
    EXPECT_EQ(name, "MIMICDRV");
    COHSimpleMediator mediator(settings.get(), settings.get(), general.get(), &holder, nullptr);
    driver.ValueRef(mediator) = "";
    EXPECT_FALSE(settings->GetDependentName(name, general.get(), &holder));
    std::unique_ptr<COHToolSettings> linker(chain.registry->CreateToolSettings("JOINEX", true));
    EXPECT_FALSE(linker->GetDependentName(name, general.get(), &holder));
}

}  // namespace
