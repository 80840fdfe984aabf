/*
 * Declares the librarian's options and decides how its output file reaches the command line. The
 * output name is either typed by the user or derived from the project name and the general
 * options, depending on PACKOOverride. In both cases the override option's behaviour writes "-o"
 * and the name, while the output option's own behaviour writes nothing, so the pair appears once.
 */
#include "ide/targetdesc/projconv/ProjconvLibrarian.h"

#include "ide/targetdesc/Sam8Options.h"

namespace projconv {

namespace {

class InputsBehavior : public COHConf::Edit::defaultBehavior {
public:
    void AppendArgs(const std::string&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        args.push_back(context.GetOutputPath());
    }
};

// The output option's arguments come from here, named or not.
class OverrideBehavior : public COHConf::Check::defaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        args.push_back("-o");
        args.push_back(PACKOOutput.ValueRef(context));
    }
};

class OutputBehavior : public COHConf::Edit::defaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return PACKOOverride.ValueRef(context) != 0; }
    bool Validate(const std::string& value, COHOptionMediator& context, std::string& message) const override
    {
        // An empty name is accepted while the field is disabled, because UpdateValue then supplies
        // the default.
        if (!value.empty() || !IsEnabled(context))
            return true;
        message = "You have to type a libarary file name";
        return false;
    }
    void AppendArgs(const std::string&, const COHSwitch*, COHArgList&, COHOptionMediator&) const override {}
    // Returns true when it has replaced the value; a name under user control is left untouched.
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        if (IsEnabled(context))
            return false;
        value = DefaultLibraryFile(context);
        return true;
    }
};

// Objects in one source file are initialised in order of definition, so this must stay above the
// options constructed with it.
const COHSwitch kNone;

}  // namespace

// For project "app" with variant 3, code model 0, data model 1 and no EEPROM the name ends in
// "ulapprisl.r18". A list position without a case adds no letters.
std::string DefaultLibraryFile(COHOptionMediator& context)
{
    std::string name = "$TOOLKIT_DIR$\\LIB\\ul" + context.GetProjectName();
    switch (sam8::GeneralProcessorVariant.ValueRef(context).current) {
    case 0: name += "c1"; break;
    case 1:
    case 2: name += "c2"; break;
    case 3:
    case 4: name += "ri"; break;
    default: break;
    }
    switch (sam8::GeneralCodeModel.ValueRef(context).current) {
    case 0: name += "s"; break;
    case 1: name += "l"; break;
    default: break;
    }
    switch (sam8::OGeneralDataModel.ValueRef(context).current) {
    case 0: name += "s"; break;
    case 1: name += "l"; break;
    default: break;
    }
    if (sam8::GeneralEeprom.ValueRef(context) != 0)
        name += "e";
    return name + ".r18";
}

COHConf::Edit PACKOInputs("PACKOInputs", 1, {}, kNone, "", "", new InputsBehavior);
COHConf::Check PACKOOverride("PACKOOverride", 0, std::vector<int>{1132, 1130}, kNone, kNone, 0, 0,
                             new OverrideBehavior);
COHConf::Edit PACKOOutput("PACKOOutput", 0, {1131}, COHSwitch(""), sam8::kUnsetMarker, sam8::kUnsetMarker,
                          new OutputBehavior);

void RegisterLibrarian(COHRegistryI& registry)
{
    COHToolSettingsDescriptor& librarian = *registry.CreateLinkerSettingsDescriptor("PACKO", 0);
    librarian.AddPage("PACKO-LIBRARY");
    librarian.AddOption(PACKOInputs.Descriptor());
    librarian.AddOption(PACKOOverride.Descriptor());
    librarian.SetOutputOption(PACKOOutput.Descriptor());
}

}  // namespace projconv
