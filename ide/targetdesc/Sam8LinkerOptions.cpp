// The librarian's options and the linker options this descriptor declares itself.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "ide/projectmanager/engine/options/COHUtil.h"
#include "ide/targetdesc/Sam8Options.h"

namespace sam8 {

namespace {

// Holds a plain pointer, null until SetLibrarianRegistry stores one. The atomic protects the
// pointer swap, not the registry behind it, and nothing here deletes the registry.
std::atomic<COHRegistryI*> gLibrarianRegistry{nullptr};

// The library file: the General output folder made absolute against the project, then the
// librarian's output file made absolute against that folder.
class LibraryOutputBehavior : public COHConf::CheckDefaultBehavior {
public:
    // Ignores the check's own value, so the path is passed whether or not the default is
    // overridden. PACKOOutOverride only decides whether PACKOOutputFile holds the user's name or
    // the one derived from the project.
    void AppendArgs(const uint8_t&, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        std::string exePath;
        // With no registry stored yet, exePath stays empty and the folder is worked out from the
        // project path and an empty string.
        if (COHRegistryI* registry = LibrarianRegistry())
            registry->GetOptionText("General", "ExePath", "", context, exePath);
        std::string folder = util::MakeFullPath(context.GetProjectPath(), exePath);
        std::string output = util::MakeFullPath(folder, PACKOOutputFile.ValueRef(context));
        if (switches != nullptr)
            switches[0].AppendArgs(args, output);
    }
};

class LibraryInputsBehavior : public COHConf::EditDefaultBehavior {
public:
    // Ignores the option's own text; the librarian's input is whatever output path the context
    // reports, added as a bare argument without a switch.
    void AppendArgs(const std::string&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        args.push_back(context.GetOutputPath());
    }
};

class LibraryOutputFileBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return PACKOOutOverride.ValueRef(context) != 0; }
    // Returns true only when the value really changed. Without the override, project "demo" gives
    // "demo.r18"; a second call finds the same name and returns false. With the override on, the
    // typed name is left alone.
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        if (IsEnabled(context))
            return false;
        std::string name = context.GetProjectName() + ".r18";
        if (value == name)
            return false;
        value = name;
        return true;
    }
};

class RuntimeLibraryBehavior : public COHConf::CheckDefaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        const std::string& library = GenRTLibraryPath.ValueRef(context);
        // An empty path adds nothing, so the linker never receives an empty argument from here.
        if (!library.empty())
            args.push_back(library);
    }
};

class FormatterRedirectionBehavior : public COHConf::CheckDefaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        // This tests the position in the list, while the formatter choices below go through
        // SelectedValue, which gives the item's value. The two are not interchangeable.
        if (GenRuntimeLibSelect.ValueRef(context).current == 0)
            return;
        // Only values 2 and 3 redirect the write formatter, and for input only value 2 does. Any
        // other value, including -1 for no item, adds no argument.
        int output = SelectedValue(GenLibOutFormatter, context);
        if (output == 2)
            args.push_back("-e_medium_write=_formatted_write");
        else if (output == 3)
            args.push_back("-e_small_write=_formatted_write");
        if (SelectedValue(GenLibInFormatter, context) == 2)
            args.push_back("-e_medium_read=_formatted_read");
    }
};

// The stack size is read in C notation, as its check accepts it ("0x100" is 256).
class StackSizeBehavior : public COHConf::CheckDefaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        // Base 0 also makes a leading zero octal, so "010" is 8. Empty text gives 0.
        long size = std::strtol(GeneralStack.ValueRef(context).c_str(), nullptr, 0);
        char text[32];
        // The linker symbol takes bare hexadecimal: "0x100" becomes "100". The mask keeps 32 bits,
        // at most eight digits, even where long is wider.
        std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(size) & 0xFFFFFFFFul);
        std::string values[3] = {"0", "0", "0"};
        int variant = int(GeneralProcessorVariant.ValueRef(context).current);
        // Exactly one of the three symbols gets the size and the others stay "0". Code model
        // position 1 wins over the variant; otherwise variant positions 3 and 4 pick _CSTACK_SIZE
        // and the rest _CSTACK2_SIZE.
        if (GeneralCodeModel.ValueRef(context).current == 1)
            values[0] = text;
        else if (variant == 3 || variant == 4)
            values[2] = text;
        else
            values[1] = text;
        args.push_back("-D_CSTACKN_SIZE=" + values[0]);
        args.push_back("-D_CSTACK2_SIZE=" + values[1]);
        args.push_back("-D_CSTACK_SIZE=" + values[2]);
    }
};

class ExtraOptionsBehavior : public util::prefixedLinesBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return JoinexUseExtraOptions.ValueRef(context) != 0; }
};

// Must stay above the declarators that take it: objects in one file are initialised in order of
// definition.
const COHSwitch kEmptyKind1("");

}  // namespace

COHRegistryI* LibrarianRegistry() { return gLibrarianRegistry.load(); }
void SetLibrarianRegistry(COHRegistryI* registry) { gLibrarianRegistry = registry; }

COHConf::Check PACKOOutOverride("PACKOOutOverride", 0, std::vector<int>{11140, 11124}, COHSwitch("-o", ""),
                                COHSwitch("-o", ""), 0, 0, new LibraryOutputBehavior);
COHConf::Edit PACKOOutputFile("OutputFile", 0, {11139}, COHSwitch(), "", "", new LibraryOutputFileBehavior);
COHConf::Edit PACKOInputs("PACKOInputs", 1, {}, COHSwitch(), "", "", new LibraryInputsBehavior);

COHConf::Check LibOverride("LibOverride", 0, std::vector<int>{}, COHSwitch(), kEmptyKind1, 0, 0);
COHConf::Check LibIgnore("LibIgnore", 0, std::vector<int>{}, COHSwitch(), COHSwitch("-C"), 0, 0);
COHConf::EditB LibFile("LibFile", 0, {}, COHSwitch(), "lib0t.r18", "lib0t.r18", 1, "Lib", 4,
                       "Library Files (*.r18) | *.r18||");
COHConf::EditB LibFileSlave("LibFileSlave", 0, {}, kEmptyKind1, "", "", 0, "", 0, "");
COHConf::Check JoinexStackSize("JoinexStackSize", 0, std::vector<int>{}, COHSwitch(), kEmptyKind1, 1, 1,
                               new StackSizeBehavior);
COHConf::Check JoinexRTLibraryFile("JoinexRTLibraryFile", 0, std::vector<int>{}, COHSwitch(), COHSwitch(), 1, 1,
                                   new RuntimeLibraryBehavior);
COHConf::Check OJoinexLibIOConfig("OJoinexLibIOConfig", 0, std::vector<int>{}, COHSwitch(), kEmptyKind1, 1, 1,
                                  new FormatterRedirectionBehavior);
COHConf::Check JoinexUseExtraOptions("JoinexUseExtraOptions", 0, std::vector<int>{2600}, COHSwitch(), COHSwitch(), 0,
                                     0);
COHConf::Edit JoinexExtraOptions("JoinexExtraOptions", 0, {2602, 2601}, kEmptyKind1, "", "",
                                 new ExtraOptionsBehavior);

}  // namespace sam8
