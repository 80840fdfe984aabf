/*
 * Checks how option values turn into the command lines of the assembler, compiler, linker and
 * librarian. Each test builds a Sets, which declares the option sets in a registry and creates
 * settings from it, and then reads or writes single values through a mediator that ties a tool's
 * settings to the General settings and the holder. Writing a value does not by itself stand for a
 * recalculation: the tests call Update or UpdateOptions where a dependent value has to follow, and
 * then compare the list filled by AppendArguments or AppendArgs. These lists are mostly compared
 * whole, so the order of the arguments counts as much as their text.
 */
#include <gtest/gtest.h>

#include "ide/projectmanager/engine/options/COHSettingsKinds.h"
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"
#include "ide/targetdesc/Sam8OptionSets.h"
#include "ide/targetdesc/Sam8CompilerOptions.h"
#include "ide/targetdesc/Sam8Options.h"

namespace {

// A project with fixed names and paths, so that the expected command lines can be written out in
// full. The paths stay below Debug even when a test creates release settings; only what is derived
// from the General settings moves to Release.
class Holder : public COHSettingsHolder {
public:
    COHToolSettings* GetToolSettings(const std::string& name) const override
    {
        auto it = tools.find(name);
        // An unknown tool gives null instead of a new map entry, which also allows the method to
        // be const.
        return it == tools.end() ? nullptr : it->second;
    }
    std::string GetProjectName() const override { return "app"; }
    std::string GetProjectPath() const override { return "\\home\\me\\app"; }
    std::string GetInputPath() const override { return "\\home\\me\\app\\a.s18"; }
    // The object file made from the input. The linker and the librarian get this path as their
    // input argument, while the assembler gets GetInputPath.
    std::string GetOutputPath() const override { return "\\home\\me\\app\\Debug\\Obj\\a.r18"; }
    // Borrowed pointers: whoever fills the map keeps the settings alive for as long as they are
    // looked up.
    std::map<std::string, COHToolSettings*> tools;
};

// The option sets of the descriptor in a registry, with settings of a debug configuration.
struct Sets {
    // Declared first and so destroyed last, after the settings that were created from it.
    std::unique_ptr<COHRegistryI> registry = CreateOptionRegistry();
    std::unique_ptr<COHGeneralSettings> general;
    std::unique_ptr<COHToolSettings> linker;
    std::unique_ptr<COHToolSettings> librarian;
    Holder holder;

    Sets()
    {
        // Has to come before the settings are created, since these are made from the declared sets
        // and the tools are looked up by name.
        DeclareSam8OptionSets(*registry);
        // The second argument is the prefix of the output folders: "Debug\" leads to the
        // executable folder "Debug\Exe".
        general.reset(registry->CreateGeneralSettings(true, "Debug\\"));
        linker.reset(registry->CreateToolSettings("JOINEX", true));
        librarian.reset(registry->CreateToolSettings("PACKO", true));
        // Only these two tools can be found by name; a test that wants another one there adds it
        // or replaces an entry.
        holder.tools["JOINEX"] = linker.get();
        holder.tools["PACKO"] = librarian.get();
    }
    COHSimpleMediator Mediator(COHToolSettings* tool)
    {
        // The mediator is handed plain pointers into this object, so it has to be used while the
        // Sets is alive.
        return COHSimpleMediator(tool, tool, general.get(), &holder, nullptr);
    }
};

TEST(Sam8Options, DeclaredSets)
{
    Sets sets;
    // The counts, versions and lookups by name below are asked of the registry's base class, not
    // of the interface that CreateOptionRegistry returns.
    auto* registry = static_cast<COHRegistryBase*>(sets.registry.get());
    const COHGeneralSettingsDescriptor* general = registry->General();
    EXPECT_EQ(general->Options().size(), 18u);
    EXPECT_EQ(general->Pages().size(), 5u);
    EXPECT_EQ(general->Version(), 0);
    EXPECT_EQ(registry->FindMember("JOINEX")->Version(), 14);
    // FindOption answers null for a name that the set does not declare, which is how an absent
    // option is told from a present one.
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
    // Both were created with the prefix "Debug\", so the debug flag is the only difference between
    // them, and it must not change a value.
    EXPECT_TRUE(release->IsSameAs(sets.general.get()));
}

// Follows the options that depend on others: availability of the code model, the library path and
// the stack size. A list option holds current, the position of the chosen item, and available, one
// flag for each item; check and text options are assigned directly.
TEST(Sam8Options, GeneralBehaviours)
{
    Sets sets;
    COHSimpleMediator m = sets.Mediator(sets.linker.get());
    EXPECT_EQ(sam8::GeneralProcessorVariant.ValueRef(m).current, 1u);
    EXPECT_EQ(sam8::GenRuntimeLibSelect.ValueRef(m).current, 1u);

    // SAM8xRI: no large code model.
    sam8::GeneralProcessorVariant.ValueRef(m).current = 3;
    // Fetched through the mediator and not with FindOption. The checks below expect the flags to
    // match the new core already, without an Update call in between.
    COHOption* codeModel = m.GetOption(sam8::GeneralCodeModel.Descriptor());
    // The flags stand in item order, small then large, so {1, 0} leaves only the small code model
    // on offer.
    EXPECT_EQ(sam8::GeneralCodeModel.ValueRef(m).available, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(sam8::OGeneralDataModel.ValueRef(m).available, (std::vector<uint8_t>{1, 1}));
    sam8::GeneralProcessorVariant.ValueRef(m).current = 1;
    // Going back to core 1 has to lift the restriction again, so the flags are recomputed from the
    // core and not merely narrowed.
    codeModel->Update(m);
    EXPECT_EQ(sam8::GeneralCodeModel.ValueRef(m).available, (std::vector<uint8_t>{1, 1}));

    // The runtime library file of CLIB follows the target.
    sam8::GeneralCodeModel.ValueRef(m).current = 1;
    sam8::GeneralEeprom.ValueRef(m) = 1;
    COHOption* library = sets.general->SettingsI().FindOption(sam8::GenRTLibraryPath.Descriptor());
    library->Update(m);
    // The name is put together from the target: x for core 1, l for the large code model, s for
    // the small data model, and a final e with GeneralEeprom set. Without that option the name
    // ends after the two model letters.
    EXPECT_EQ(sam8::GenRTLibraryPath.ValueRef(m), "$TOOLKIT_DIR$\\lib\\clsam8xlse.r18");

    // The stack size takes the code model's default once, and is checked by its range.
    COHOption* stack = sets.general->SettingsI().FindOption(sam8::GeneralStack.Descriptor());
    std::string text;
    stack->GetText(text);
    // Before the first Update the text is this single character and not a size; Update then
    // replaces it with the default of the code model, here 512 for the large one.
    EXPECT_EQ(text, "\x01");
    EXPECT_TRUE(stack->Update(m));
    EXPECT_EQ(sam8::GeneralStack.ValueRef(m), "512");
    sam8::GeneralCodeModel.ValueRef(m).current = 0;
    // Update reports whether it changed the value. The default is already in place, so going to
    // the small code model changes nothing and 512 stays, although a fresh setting would get 32
    // there.
    EXPECT_FALSE(stack->Update(m));
    EXPECT_EQ(sam8::GeneralStack.ValueRef(m), "512");
    std::string message;
    // The permitted range belongs to the current code model: 300 is refused with the small one and
    // accepted once the large one is chosen again.
    EXPECT_FALSE(sam8::GeneralStack.Desc().Behavior().Validate("300", m, message));
    sam8::GeneralCodeModel.ValueRef(m).current = 1;
    EXPECT_TRUE(sam8::GeneralStack.Desc().Behavior().Validate("300", m, message));
}

TEST(Sam8Options, LinkerAndLibrarianArguments)
{
    Sets sets;
    COHSimpleMediator m = sets.Mediator(sets.linker.get());
    // Written to the command line as hexadecimal without its prefix, so 0x100 becomes
    // -D_CSTACK2_SIZE=100. The other two stack symbols get 0, because core 1 with the small code
    // model uses only this one.
    sam8::GeneralStack.ValueRef(m) = "0x100";
    sam8::GenRTLibraryPath.ValueRef(m) = "";
    sam8::GenRuntimeLibSelect.ValueRef(m).current = 1;
    // This choice adds the final -e argument, which is missing from the default line in
    // LinkerDefaultCommandLines.
    sam8::GenLibOutFormatter.ValueRef(m).current = 2;
    // The engine asks once per input for the local options (the input file), then once for the
    // linker's own options.
    COHArgList args;
    // Both calls append to the same list, so their order decides that the input file stands before
    // -o and the linker's own options.
    sets.linker->AppendArguments(args, sets.linker.get(), sets.general.get(), false, &sets.holder, nullptr);
    sets.linker->AppendArguments(args, sets.linker.get(), sets.general.get(), true, &sets.holder, nullptr);
    // The stack size in C notation, the runtime library and the formatter redirection.
    EXPECT_EQ(args, (COHArgList{"\\home\\me\\app\\Debug\\Obj\\a.r18", "-o",
                                "\\home\\me\\app\\Debug\\Exe\\app.d18", "-I$TOOLKIT_DIR$\\LIB\\", "-f", "$TOOLKIT_DIR$\\CONFIG\\lnksam8.xcl",
                                "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=100", "-D_CSTACK_SIZE=0", "-rt", "-s",
                                "__program_start", "$TOOLKIT_DIR$\\lib\\clsam8xss.r18",
                                "-e_medium_write=_formatted_write"}));

    COHSimpleMediator lm = sets.Mediator(sets.librarian.get());
    // AppendArguments adds to what is there, so the linker's arguments have to be removed first.
    args.clear();
    sets.librarian->AppendArguments(args, sets.librarian.get(), sets.general.get(), false, &sets.holder, nullptr);
    sets.librarian->AppendArguments(args, sets.librarian.get(), sets.general.get(), true, &sets.holder, nullptr);
    EXPECT_EQ(args, (COHArgList{"\\home\\me\\app\\Debug\\Obj\\a.r18", "-o", "\\home\\me\\app\\Debug\\Exe\\app.r18"}));
    std::string output;
    EXPECT_TRUE(sets.librarian->GetOutputFile(output, "x", sets.librarian.get(), sets.general.get(), &sets.holder));
    // GetOutputFile answers relative to the project folder, whereas the argument after -o above is
    // the full path.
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
    // One call gives a translator's whole line, input file included.
    // DefaultCommandLinesOfEveryCoreAndModel passes true instead and expects the same list for
    // this core and these models.
    assembler->AppendArguments(args, assembler.get(), sets.general.get(), false, &sets.holder, nullptr);
    EXPECT_EQ(args, (COHArgList{"\\home\\me\\app\\a.s18", "-v1", "-O\\home\\me\\app\\Debug\\Obj\\", "-s+", "-M<>",
                                "-r", "-D__CODE_MODEL_SMALL__", "-D__DATA_MODEL_SMALL__", "-w+",
                                "-I$TOOLKIT_DIR$\\INC\\"}));
    std::string output;
    EXPECT_TRUE(assembler->GetOutputFile(output, "x", assembler.get(), sets.general.get(), &sets.holder));
    // The file name stays a variable in this answer; it is not replaced by the name of the input.
    EXPECT_EQ(output, "Debug\\Obj\\$FILE_BNAME$.r18");

    std::unique_ptr<COHToolSettings> release(sets.registry->CreateToolSettings("QUILLA", false));
    args.clear();
    release->AppendArguments(args, release.get(), sets.general.get(), false, &sets.holder, nullptr);
    // Only the debug configuration asks for -r, though the General settings used here are still
    // the debug ones: the choice lies in the tool's own settings.
    EXPECT_EQ(std::count(args.begin(), args.end(), "-r"), 0);
}

// Covers the assembler options that rewrite their own value, those that gather several values into
// one argument, and the checking of a typed number.
TEST(Sam8Options, AssemblerBehaviours)
{
    Sets sets;
    std::unique_ptr<COHToolSettings> assembler(sets.registry->CreateToolSettings("QUILLA", false));
    COHSimpleMediator m = sets.Mediator(assembler.get());
    sam8::GeneralCodeModel.ValueRef(m).current = 1;
    // One symbol per line, separated by \r\n. Update turns the user's symbol into upper case and
    // replaces the code model symbol by that of the current model, so SMALL becomes LARGE in the
    // same place.
    sam8::ADefines.ValueRef(m) = "user\r\n__CODE_MODEL_SMALL__";
    COHOption* defines = assembler->SettingsI().FindOption(sam8::ADefines.Descriptor());
    EXPECT_TRUE(defines->Update(m));
    EXPECT_EQ(sam8::ADefines.ValueRef(m), "USER\r\n__CODE_MODEL_LARGE__");

    sam8::AList.ValueRef(m) = 1;
    sam8::MacExps.ValueRef(m) = 0;
    // AWarnEnable builds the argument for the whole group: with these two choices the range 10 to
    // 12 becomes the single argument -w-10-12. The range fields are therefore not asked for
    // arguments themselves.
    sam8::AWarnEnable.ValueRef(m).current = 1;
    sam8::AWarnWhat.ValueRef(m).current = 2;
    sam8::AWarnRange1.ValueRef(m) = "10";
    sam8::AWarnRange2.ValueRef(m) = "12";
    sam8::AExtraOptionsCheck.ValueRef(m) = 1;
    // The text is split at spaces and line ends. The double space gives no empty argument, and the
    // quotes keep "x y" together but are not passed on.
    sam8::AExtraOptions.ValueRef(m) = "-a  -b\r\n\"x y\"";
    COHArgList args;
    for (const COHOptionDescriptor* descriptor : {sam8::AListing.Descriptor(), sam8::AWarnEnable.Descriptor(),
                                                  sam8::AExtraOptions.Descriptor()})
        assembler->SettingsI().FindOption(descriptor)->AppendArgs(args, m);
    EXPECT_EQ(args, (COHArgList{"-cE", "-w-10-12", "-a", "-b", "x y"}));

    std::string message;
    // Numbers may be written in C notation, so 0x20 counts as 32. 151 is out of range, and 12abc
    // is refused as a whole rather than read as 12.
    EXPECT_TRUE(sam8::PageLength.Desc().Behavior().Validate("0x20", m, message));
    EXPECT_FALSE(sam8::PageLength.Desc().Behavior().Validate("151", m, message));
    EXPECT_FALSE(sam8::PageLength.Desc().Behavior().Validate("12abc", m, message));
}

}  // namespace

namespace {

// Pins the linker's default lines. An update of the item lists, the set version or the list
// version has to be carried into the counts at the top.
TEST(Sam8Options, LinkerDefaultCommandLines)
{
    Sets sets;
    auto* registry = static_cast<COHRegistryBase*>(sets.registry.get());
    EXPECT_EQ(registry->FindMember("JOINEX")->Version(), 14);
    EXPECT_EQ(sam8::OutputFormat.Desc().Items().size(), 76u);
    EXPECT_EQ(sam8::OutputFormat.Desc().CurrentVersion(), 11u);
    EXPECT_EQ(sam8::FormatVariant.Desc().Items().size(), 24u);

    COHArgList args;
    sets.linker->AppendArguments(args, sets.linker.get(), sets.general.get(), false, &sets.holder, nullptr);
    sets.linker->AppendArguments(args, sets.linker.get(), sets.general.get(), true, &sets.holder, nullptr);
    // The stack size 20 is hexadecimal for 32 bytes, the default of the small code model, and it
    // arrives here without the test calling Update.
    EXPECT_EQ(args, (COHArgList{"\\home\\me\\app\\Debug\\Obj\\a.r18", "-o", "\\home\\me\\app\\Debug\\Exe\\app.d18",
                                "-I$TOOLKIT_DIR$\\LIB\\", "-f", "$TOOLKIT_DIR$\\CONFIG\\lnksam8.xcl",
                                "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=20", "-D_CSTACK_SIZE=0", "-rt", "-s",
                                "__program_start", "$TOOLKIT_DIR$\\lib\\clsam8xss.r18"}));

    std::unique_ptr<COHGeneralSettings> general(sets.registry->CreateGeneralSettings(false, "Release\\"));
    std::unique_ptr<COHToolSettings> release(sets.registry->CreateToolSettings("JOINEX", false));
    // Without this, a lookup of the linker by name would still reach the debug settings.
    sets.holder.tools["JOINEX"] = release.get();
    args.clear();
    release->AppendArguments(args, release.get(), general.get(), true, &sets.holder, nullptr);
    // Only the linker's own options are asked for here, so no input file stands in front and the
    // output path is at index 1, not 2. The assertion keeps the indexing below within the list.
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[1], "\\home\\me\\app\\Release\\Exe\\app.a18");
    // The release configuration selects another output format, which also changes the extension of
    // the output from .d18 to .a18.
    EXPECT_EQ(args[2], "-Fintel-extended");
    EXPECT_EQ(std::count(args.begin(), args.end(), "-rt"), 0);
    std::string output;
    EXPECT_TRUE(release->GetOutputFile(output, "x", release.get(), general.get(), &sets.holder));
    EXPECT_EQ(output, "Release\\Exe\\app.a18");
}

TEST(Sam8Options, LinkerBehaviours)
{
    Sets sets;
    COHSimpleMediator m = sets.Mediator(sets.linker.get());
    // Renders one option alone. The mediator is captured by reference, so each call sees the
    // values set just before it.
    auto args = [&](const COHOptionDescriptor* descriptor) {
        COHArgList list;
        sets.linker->SettingsI().FindOption(descriptor)->AppendArgs(list, m);
        return list;
    };
    sam8::DoFill.ValueRef(m) = 1;
    EXPECT_EQ(args(sam8::DoFill.Descriptor()), COHArgList{"-Hff"});
    sam8::DoCrc.ValueRef(m) = 1;
    EXPECT_EQ(args(sam8::DoCrc.Descriptor()), COHArgList{"-J2,crc16,,,,1,0"});

    // Each item of the text becomes an argument of its own, with -w in front and =e behind: w12
    // gives -ww12=e.
    sam8::TreatAsErr.ValueRef(m) = "w12 e3";
    EXPECT_EQ(args(sam8::TreatAsErr.Descriptor()), (COHArgList{"-ww12=e", "-we3=e"}));

    sam8::XList.ValueRef(m) = 1;
    sam8::ListSymbols.ValueRef(m).current = 0;
    sam8::SegmentMap.ValueRef(m) = 0;
    // The module summary alone adds no -x argument, so the list ends with the path of the map
    // file. Once the segment map is switched on as well, -xsn follows.
    sam8::ModuleSummary.ValueRef(m) = 1;
    EXPECT_EQ(args(sam8::XList.Descriptor()), (COHArgList{"-l", "\\home\\me\\app\\Debug\\List\\app.map"}));
    sam8::SegmentMap.ValueRef(m) = 1;
    EXPECT_EQ(args(sam8::XList.Descriptor()).back(), "-xsn");

    // The format decides the variants offered: ieee-695 offers exactly 11 and 21.
    sam8::DebugInformation.ValueRef(m).current = 1;
    // current is a position in the item list, while 45 is the value of the item, so it has to be
    // translated first. Storing 45 directly would select a different item or none.
    sam8::OutputFormat.ValueRef(m).current = unsigned(sam8::OutputFormat.Desc().PositionOfValue(45));
    COHOption* variant = sets.linker->SettingsI().FindOption(sam8::FormatVariant.Descriptor());
    variant->Update(m);
    // The flags are indexed by item position as well; the loop turns the positions back into
    // values with ItemValue.
    const auto& available = sam8::FormatVariant.ValueRef(m).available;
    std::vector<int> offered;
    for (size_t i = 0; i < available.size(); ++i) {
        if (available[i])
            offered.push_back(sam8::FormatVariant.ItemValue(i));
    }
    // Sorted so that the comparison does not depend on the order in which the items are declared.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<int>{11, 21}));

    // The restricted formats are never offered.
    COHOption* format = sets.linker->SettingsI().FindOption(sam8::OutputFormat.Descriptor());
    format->Update(m);
    const auto& formats = sam8::OutputFormat.ValueRef(m).available;
    // 70 of the 76 declared formats remain on offer, so six are held back.
    EXPECT_EQ(std::count(formats.begin(), formats.end(), 1), 70);
}

}  // namespace

namespace {

// Looks for single arguments instead of comparing the whole line. That an option and its value
// stand side by side is checked in DefaultCommandLinesOfEveryCoreAndModel.
TEST(Sam8Options, CompilerArguments)
{
    Sets sets;
    auto* registry = static_cast<COHRegistryBase*>(sets.registry.get());
    EXPECT_EQ(registry->FindMember("QUILLC")->Version(), 9);
    std::unique_ptr<COHToolSettings> debug(sets.registry->CreateToolSettings("QUILLC", true));
    COHArgList args;
    debug->AppendArguments(args, debug.get(), sets.general.get(), false, &sets.holder, nullptr);
    // Captures the list by reference, so the same lambda serves the release arguments after the
    // list is cleared and filled again.
    auto has = [&](const char* argument) { return std::count(args.begin(), args.end(), argument) >= 1; };
    for (const char* argument : {"--no_cse", "--no_unroll", "--no_inline", "--no_code_motion", "--no_tbaa", "-z3",
                                 "--debug", "--core", "sam8x", "--code_model", "small", "--data_model", "-e"})
        EXPECT_TRUE(has(argument)) << argument << " in " << ::testing::PrintToString(args);
    EXPECT_FALSE(has("--char_is_signed"));
    EXPECT_FALSE(has("-DNDEBUG"));
    std::string output;
    EXPECT_TRUE(debug->GetOutputFile(output, "x", debug.get(), sets.general.get(), &sets.holder));
    EXPECT_EQ(output, "Debug\\Obj\\$FILE_BNAME$.r18");

    std::unique_ptr<COHToolSettings> release(sets.registry->CreateToolSettings("QUILLC", false));
    args.clear();
    release->AppendArguments(args, release.get(), sets.general.get(), false, &sets.holder, nullptr);
    EXPECT_FALSE(has("--no_cse"));
    EXPECT_FALSE(has("--debug"));
    EXPECT_TRUE(has("-z9"));
    // The symbol is passed as two arguments, -D and then NDEBUG.
    EXPECT_TRUE(has("-D"));
    EXPECT_TRUE(has("NDEBUG"));

    // The compiler settings are release ones, but the mediator brings the General settings of
    // Sets, so the list folder below is still Debug\List.
    COHSimpleMediator m = sets.Mediator(release.get());
    sam8::CCListCFile.ValueRef(m) = 1;
    sam8::CCListCMnemonics.ValueRef(m) = 1;
    COHArgList list;
    release->SettingsI().FindOption(sam8::CCListCFile.Descriptor())->AppendArgs(list, m);
    // Both listing choices are folded into one argument, -lCN, followed by the folder as a
    // separate argument.
    EXPECT_EQ(list, (COHArgList{"-lCN", "\\home\\me\\app\\Debug\\List\\"}));
    std::string message;
    sam8::CompilerObjUseModuleName.ValueRef(m) = 1;
    // The module name is required once CompilerObjUseModuleName is on, and Validate explains the
    // refusal through message.
    EXPECT_FALSE(sam8::CompilerObjModuleName.Desc().Behavior().Validate("", m, message));
    EXPECT_EQ(message, "You have to type a module name");
}

}  // namespace

namespace {

// The default command line of every tool for each core, code and data model, in debug and
// release configurations: the target arguments as the option tables spell them, the runtime
// library named by its suffix, and the stack size taken from the code model.
TEST(Sam8Options, DefaultCommandLinesOfEveryCoreAndModel)
{
    // The tables are indexed by the position of the core or model in its option, so their order
    // has to match the item order. Two cores can share a library: sam8x and sam8xrc both use the
    // suffix x.
    static const char* const kCores[] = {"sam8", "sam8x", "sam8xrc", "sam8xri", "sam8xrcri"};
    static const char* const kSuffixes[] = {"", "x", "x", "xri", "xri"};
    static const char* const kModels[] = {"small", "large"};
    static const char* const kModelSymbols[] = {"SMALL", "LARGE"};
    auto adjacent = [](const COHArgList& args, const std::string& first, const std::string& second) {
        // Written as i + 1 < size because size - 1 would wrap around for an empty list.
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == first && args[i + 1] == second)
                return true;
        }
        return false;
    };
    for (bool debug : {true, false}) {
        for (unsigned core = 0; core < 5; ++core) {
            for (unsigned code = 0; code < 2; ++code) {
                for (unsigned data = 0; data < 2; ++data) {
                    SCOPED_TRACE(::testing::Message() << (debug ? "Debug" : "Release") << " core " << core
                                                      << " code " << code << " data " << data);
                    // A fresh Sets for each of the 40 combinations, since the stack size takes its
                    // default only once and would otherwise keep that of an earlier code model.
                    Sets sets;
                    std::unique_ptr<COHGeneralSettings> general(
                        sets.registry->CreateGeneralSettings(debug, debug ? "Debug\\" : "Release\\"));
                    std::map<std::string, std::unique_ptr<COHToolSettings>> tools;
                    for (const char* name : {"QUILLA", "QUILLC", "JOINEX", "PACKO"}) {
                        tools[name].reset(sets.registry->CreateToolSettings(name, debug));
                        // Replaces the debug linker and librarian that Sets entered, and adds the
                        // assembler and compiler, so that lookups by name give the tools of this
                        // configuration.
                        sets.holder.tools[name] = tools[name].get();
                    }
                    // Used to set and read the General values; the linker merely serves as the
                    // tool a mediator is built around.
                    COHSimpleMediator m(tools["JOINEX"].get(), tools["JOINEX"].get(), general.get(), &sets.holder,
                                        nullptr);
                    sam8::GeneralProcessorVariant.ValueRef(m).current = core;
                    sam8::GeneralCodeModel.ValueRef(m).current = code;
                    sam8::OGeneralDataModel.ValueRef(m).current = data;
                    // The General options have to settle before the tools are updated, because the
                    // tools take their model symbols, library and stack from them. A large code
                    // model requested for core 3 or 4 falls back to small here.
                    general->SettingsI().UpdateOptions(nullptr, general.get(), &sets.holder, nullptr);
                    // The cores with the register-indirect extension have no large code model.
                    const unsigned effectiveCode = core >= 3 ? 0 : code;
                    EXPECT_EQ(sam8::GeneralCodeModel.ValueRef(m).current, effectiveCode);

                    auto line = [&](const char* name) {
                        COHToolSettings* tool = tools[name].get();
                        // Brings the tool's own values in line with the General settings first;
                        // the assembler's model symbols, for example, are kept as text and
                        // rewritten by an update.
                        tool->SettingsI().UpdateOptions(tool, general.get(), &sets.holder, nullptr);
                        // A translator's arguments come in one call; a collector's local options
                        // once per input, then its own.
                        const bool collector = std::string(name) == "JOINEX" || std::string(name) == "PACKO";
                        COHArgList args;
                        if (collector)
                            tool->AppendArguments(args, tool, general.get(), false, &sets.holder, nullptr);
                        tool->AppendArguments(args, tool, general.get(), true, &sets.holder, nullptr);
                        return args;
                    };
                    const std::string codeSymbol = kModelSymbols[effectiveCode];
                    const std::string dataSymbol = kModelSymbols[data];

                    COHArgList assembler = line("QUILLA");
                    // Core 3 in release with the large code model requested and the small data
                    // model gives -v3, the Release\Obj folder, no -r, and SMALL in both model
                    // symbols.
                    COHArgList expected{"\\home\\me\\app\\a.s18", "-v" + std::to_string(core),
                                        "-O\\home\\me\\app\\" + std::string(debug ? "Debug" : "Release") + "\\Obj\\",
                                        "-s+", "-M<>"};
                    // Has to be added at this point, between -M<> and the symbols, since the lists
                    // are compared in order.
                    if (debug)
                        expected.push_back("-r");
                    for (const std::string& extra : {"-D__CODE_MODEL_" + codeSymbol + "__",
                                                     "-D__DATA_MODEL_" + dataSymbol + "__", std::string("-w+"),
                                                     std::string("-I$TOOLKIT_DIR$\\INC\\")})
                        expected.push_back(extra);
                    EXPECT_EQ(assembler, expected);

                    COHArgList compiler = line("QUILLC");
                    EXPECT_TRUE(adjacent(compiler, "--core", kCores[core])) << ::testing::PrintToString(compiler);
                    EXPECT_TRUE(adjacent(compiler, "--code_model", kModels[effectiveCode]));
                    EXPECT_TRUE(adjacent(compiler, "--data_model", kModels[data]));
                    EXPECT_EQ(std::count(compiler.begin(), compiler.end(), "--debug"), debug ? 1 : 0);
                    EXPECT_EQ(std::count(compiler.begin(), compiler.end(), "NDEBUG"), debug ? 0 : 1);

                    COHArgList linker = line("JOINEX");
                    // back() must not be called on an empty list, so the test stops here if no
                    // arguments came.
                    ASSERT_FALSE(linker.empty());
                    // The library is the last argument. Core 4 with both models requested large
                    // gives clsam8xrisl.r18: suffix xri, s for the reduced code model and l for
                    // data.
                    EXPECT_EQ(linker.back(), std::string("$TOOLKIT_DIR$\\lib\\clsam8") + kSuffixes[core] +
                                                 (effectiveCode ? "l" : "s") + (data ? "l" : "s") + ".r18");
                    // 32 bytes of stack with the small code model, 512 with the large, in hexadecimal,
                    // on the symbol of the stack the code model and the core use.
                    const std::string stack = effectiveCode ? "200" : "20";
                    const std::string none = "0";
                    // 0 selects _CSTACKN_SIZE for the large code model, 1 _CSTACK2_SIZE for small
                    // code on cores 0 to 2, and 2 _CSTACK_SIZE for small code on cores 3 and 4.
                    // Core 2 with small code thus expects 0, 20 and 0. The two checks share the
                    // middle argument, which fixes the order of all three.
                    const int which = effectiveCode ? 0 : core >= 3 ? 2 : 1;
                    EXPECT_TRUE(adjacent(linker, "-D_CSTACKN_SIZE=" + (which == 0 ? stack : none),
                                         "-D_CSTACK2_SIZE=" + (which == 1 ? stack : none)))
                        << ::testing::PrintToString(linker);
                    EXPECT_TRUE(adjacent(linker, "-D_CSTACK2_SIZE=" + (which == 1 ? stack : none),
                                         "-D_CSTACK_SIZE=" + (which == 2 ? stack : none)));
                    EXPECT_EQ(std::count(linker.begin(), linker.end(), "-rt"), debug ? 1 : 0);
                    EXPECT_EQ(std::count(linker.begin(), linker.end(), "-Fintel-extended"), debug ? 0 : 1);

                    // The input keeps its Debug folder in release too, because it is the fixed
                    // path of Holder; the output follows the prefix given to the General settings.
                    EXPECT_EQ(line("PACKO"),
                              (COHArgList{"\\home\\me\\app\\Debug\\Obj\\a.r18", "-o",
                                          std::string("\\home\\me\\app\\") + (debug ? "Debug" : "Release") +
                                              "\\Exe\\app.r18"}));
                }
            }
        }
    }
}

}  // namespace
