// The General options: target, output, runtime library, formatters and stack. They make no
// command line of their own; the compiler, assembler and linker read them.
#include <atomic>

#include "ide/projectmanager/engine/options/COHUtil.h"
#include "ide/targetdesc/Sam8Options.h"

namespace sam8 {

namespace {

using ListState = COHConf::MultiState<unsigned int>;

// Raised when the runtime library becomes a custom one; each is consumed by the next update of
// its option.
std::atomic<bool> gResetConfigFile{false};
// Separate from gResetConfigFile so that each path option can clear its own flag without robbing
// the other of the reset.
std::atomic<bool> gResetLibraryFile{false};

COHListItem Item(const char* label, int value, COHSwitch itemSwitch = COHSwitch(), const char* stateName = "")
{
    return COHListItem{label, 0, itemSwitch, value, stateName, {}};
}

template <typename T>
bool Assign(T& target, const T& value)
{
    if (target == value)
        return false;
    target = value;
    return true;
}

// Gives the position in the list. None, CLIB and Custom CLIB have positions equal to their values,
// so this and SelectedValue agree for this list.
int RuntimeLibraryIndex(COHOptionMediator& context) { return int(GenRuntimeLibSelect.ValueRef(context).current); }
bool LibraryOutput(COHOptionMediator& context) { return GOutputBinary.ValueRef(context).current == 1; }

// The suffix of the runtime library file: processor variant, code model, data model, EEPROM.
std::string RuntimeSuffix(COHOptionMediator& context)
{
    // Variants 1 and 2 share "x", 3 and 4 share "xri": the library name does not tell those pairs
    // apart.
    static const char* const kVariant[] = {"", "x", "x", "xri", "xri"};
    std::string suffix;
    int variant = SelectedValue(GeneralProcessorVariant, context);
    if (variant >= 0 && variant <= 4)
        suffix += kVariant[variant];
    // Code model comes before data model. SAM8xRI with small code, large data and EEPROM gives
    // "xri", "s", "l" and "e", that is "xrisle".
    suffix += SelectedValue(GeneralCodeModel, context) == 1 ? "l" : "s";
    suffix += SelectedValue(OGeneralDataModel, context) == 1 ? "l" : "s";
    if (GeneralEeprom.ValueRef(context))
        suffix += "e";
    return suffix;
}

// Takes the large code model off offer for variants 3 and 4. The availability flags are what
// changes; the selection itself is not touched here.
class CodeModelBehavior : public COHConf::ListDefaultBehavior {
public:
    bool UpdateValue(ListState& value, COHOptionMediator& context) const override
    {
        int variant = SelectedValue(GeneralProcessorVariant, context);
        bool largeAllowed = variant != 3 && variant != 4;
        bool changed = SetItemAvailable(GeneralCodeModel, value, 0, true);
        // The call comes before || changed so that it runs even if the first item has changed. The
        // formatter updates below follow the same pattern.
        return SetItemAvailable(GeneralCodeModel, value, 1, largeAllowed) || changed;
    }
};

class DataModelBehavior : public COHConf::ListDefaultBehavior {
public:
    bool UpdateValue(ListState& value, COHOptionMediator&) const override
    {
        bool changed = SetItemAvailable(OGeneralDataModel, value, 0, true);
        return SetItemAvailable(OGeneralDataModel, value, 1, true) || changed;
    }
};

// Keeps a copy of the last runtime library seen, so that a move to the custom library can be told
// from it merely being selected.
class SelectionSlaveBehavior : public COHConf::ListDefaultBehavior {
public:
    bool UpdateValue(ListState& value, COHOptionMediator& context) const override
    {
        unsigned master = GenRuntimeLibSelect.ValueRef(context).current;
        // An unchanged selection leaves here, so the flags go up once per change and later updates
        // do not wipe what the user has typed.
        if (!Assign(value.current, master))
            return false;
        if (GenRuntimeLibSelect.ItemValue(master) == 2) {
            gResetConfigFile = true;
            gResetLibraryFile = true;
        }
        return true;
    }
};

// Chooses the wording by output type, then by library. Both tables are indexed by item value, so
// their order must be None, CLIB, Custom CLIB. A value outside them leaves the old text in place.
class DescriptionBehavior : public COHConf::EditDefaultBehavior {
public:
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        static const char* const kLibrary[] = {"Not to be used with any runtime library.",
                                               "To be used with the legacy C runtime library.",
                                               "To be used with a customized legacy C runtime library."};
        static const char* const kExecutable[] = {"Do not link with a runtime library.",
                                                  "Use the legacy C runtime library.",
                                                  "Use a customized legacy C runtime library."};
        int selected = SelectedValue(GenRuntimeLibSelect, context);
        if (selected < 0 || selected > 2)
            return false;
        return Assign(value, std::string(LibraryOutput(context) ? kLibrary[selected] : kExecutable[selected]));
    }
};

// The field is closed to the user, and an update empties it for library values 0 to 2, which are
// the values the list has.
class ConfigFileBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator&) const override { return false; }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        // Taken into a variable first so that the flag is cleared whichever half of the test
        // decides.
        bool reset = gResetConfigFile.exchange(false);
        if (reset || SelectedValue(GenRuntimeLibSelect, context) <= 2)
            return Assign(value, std::string());
        return false;
    }
};

// The path has three sources: empty without a library, computed for CLIB, typed by the user for
// the custom one. Only the last is open for editing, and only when the output is not a library.
class LibraryFileBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override
    {
        return !LibraryOutput(context) && RuntimeLibraryIndex(context) == 2;
    }
    bool Validate(const std::string& value, COHOptionMediator& context, std::string& message) const override
    {
        if (GOutputBinary.ValueRef(context).current == 0 && SelectedValue(GenRuntimeLibSelect, context) == 2 &&
            value.empty()) {
            message = "You have to enter a valid library file name";
            return false;
        }
        return true;
    }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        int index = RuntimeLibraryIndex(context);
        // The exchange stands before || so that the flag is consumed whatever the index is. After
        // a change to the custom library the path is emptied once; later updates reach the final
        // return and keep what was typed.
        if (gResetLibraryFile.exchange(false) || index == 0)
            return Assign(value, std::string());
        // Recomputed from the target settings: SAM8x with both models small and no EEPROM gives
        // $TOOLKIT_DIR$\lib\clsam8xss.r18.
        if (index == 1)
            return Assign(value, "$TOOLKIT_DIR$\\lib\\clsam8" + RuntimeSuffix(context) + ".r18");
        return false;
    }
};

// True for an executable that has a runtime library selected; shared by the formatter lists and
// their descriptions so that they open and close together.
bool FormattersEnabled(COHOptionMediator& context)
{
    return GOutputBinary.ValueRef(context).current == 0 && RuntimeLibraryIndex(context) != 0;
}

// With a legacy library (position 1 or 2) Large, Medium and Small are on offer; with None it is
// Full, Large, Small and Tiny.
class OutputFormatterBehavior : public COHConf::ListDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return FormattersEnabled(context); }
    bool UpdateValue(ListState& value, COHOptionMediator& context) const override
    {
        int r = RuntimeLibraryIndex(context);
        bool legacy = r == 1 || r == 2;
        bool changed = SetItemAvailable(GenLibOutFormatter, value, 0, !legacy);
        changed = SetItemAvailable(GenLibOutFormatter, value, 4, !legacy) || changed;
        changed = SetItemAvailable(GenLibOutFormatter, value, 2, legacy) || changed;
        changed = SetItemAvailable(GenLibOutFormatter, value, 1, true) || changed;
        return SetItemAvailable(GenLibOutFormatter, value, 3, true) || changed;
    }
};

// The input list has no Tiny item. Legacy libraries leave Large and Medium; None leaves Full,
// Large and Small.
class InputFormatterBehavior : public COHConf::ListDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return FormattersEnabled(context); }
    bool UpdateValue(ListState& value, COHOptionMediator& context) const override
    {
        int r = RuntimeLibraryIndex(context);
        bool legacy = r == 1 || r == 2;
        bool changed = SetItemAvailable(GenLibInFormatter, value, 0, !legacy);
        changed = SetItemAvailable(GenLibInFormatter, value, 3, !legacy) || changed;
        changed = SetItemAvailable(GenLibInFormatter, value, 2, legacy) || changed;
        return SetItemAvailable(GenLibInFormatter, value, 1, true) || changed;
    }
};

// The cases are item values, not positions; Full and Tiny have no text and give an empty
// description.
class OutputFormatterDescription : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return FormattersEnabled(context); }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        switch (SelectedValue(GenLibOutFormatter, context)) {
        case 1: return Assign(value, std::string("Full formatting."));
        case 2: return Assign(value, std::string("No float."));
        case 3: return Assign(value, std::string("No float, no field width, no precision."));
        default: return Assign(value, std::string());
        }
    }
};

class InputFormatterDescription : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return FormattersEnabled(context); }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        switch (SelectedValue(GenLibInFormatter, context)) {
        case 0: return Assign(value, std::string("Full formatting."));
        case 2: return Assign(value, std::string("No float."));
        default: return Assign(value, std::string());
        }
    }
};

class StackBehavior : public COHConf::EditDefaultBehavior {
public:
    bool Validate(const std::string& value, COHOptionMediator& context, std::string& message) const override
    {
        // The upper limit handed to the range check is 256 for the small code model and 32768 for
        // the large one.
        long maximum = GeneralCodeModel.ValueRef(context).current == 0 ? 256 : 32768;
        return util::CheckNumberRange(value, 0, maximum, message);
    }
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        // The marker and "32" may be replaced; another entry is taken as the user's and kept.
        // Switching to the large model thus turns "32" into "512".
        if (value != kUnsetMarker && value != "32")
            return false;
        value = GeneralCodeModel.ValueRef(context).current == 0 ? "32" : "512";
        return true;
    }
};

// Pairs of description and pattern split by |, closed by ||. It is a named object defined above
// GenRTLibraryPath because that option takes its c_str(), which needs the string to be built
// already.
const std::string kLibraryFilter = std::string("Library Files (*") + ".r18" + ") | *" + ".r18" + "|All Files (*.*)|*.*||";

}  // namespace

// Turns the selected position into the item's value, so that callers do not depend on the order of
// the list.
int SelectedValue(const COHConf::List& list, COHOptionMediator& context)
{
    return list.ItemValue(list.ValueRef(context).current);
}

// Changes one item's availability and reports a real change. A value the list does not have, or a
// state with too few flags, gives false and no change.
bool SetItemAvailable(const COHConf::List& list, COHConf::MultiState<unsigned int>& state, int value, bool available)
{
    int position = list.Desc().PositionOfValue(value);
    if (position < 0 || size_t(position) >= state.available.size())
        return false;
    // Held as uint8_t so that Assign sees the same type on both sides; a bare 1 or 0 would be an
    // int.
    uint8_t flag = available ? 1 : 0;
    return Assign(state.available[size_t(position)], flag);
}

// Positions and values run together from 0 to 4, and both are used: the compiler options go by
// position, RuntimeSuffix by value. A new variant needs an entry in kVariant and kCores too.
COHConf::List GeneralProcessorVariant("GeneralProcessorVariant", 0, {1005, 1006},
                                      {Item("SAM8", 0, COHSwitch("--core", "sam8")),
                                       Item("SAM8x", 1, COHSwitch("--core", "sam8x")),
                                       Item("SAM8xRC", 2, COHSwitch("--core", "sam8xrc")),
                                       Item("SAM8xRI", 3, COHSwitch("--core", "sam8xri")),
                                       Item("SAM8xRCRI", 4, COHSwitch("--core", "sam8xrcri"))},
                                      1, 1);
// Position 0 has to stay Small, since StackBehavior tests the position and not the value.
COHConf::List GeneralCodeModel("GeneralCodeModel", 0, {1106, 1104},
                               {Item("Small", 0, COHSwitch("--code_model", "small")),
                                Item("Large", 1, COHSwitch("--code_model", "large"))},
                               0, 0, new CodeModelBehavior);
COHConf::List OGeneralDataModel("OGeneralDataModel", 0, {1107, 1105},
                                {Item("Small", 0, COHSwitch("--data_model", "small")),
                                 Item("Large", 1, COHSwitch("--data_model", "large"))},
                                0, 0, new DataModelBehavior);
COHConf::Check GeneralEeprom("GeneralEeprom", 1, 1244, COHSwitch("(set in Compiler and Joinex)"), uint8_t(0));
COHConf::Radio GOutputBinary("GOutputBinary", 0, 2, {2101, 2102, 2100, 2103}, {}, 0, 0, nullptr, {"Exe", "Lib"});
COHConf::Edit ExePath("ExePath", 0, {2105, 2104}, COHSwitch(), "Exe", "Exe");
COHConf::Edit ObjPath("ObjPath", 0, {2107, 2106}, COHSwitch(), "Obj", "Obj");
COHConf::Edit ListPath("ListPath", 0, {2109, 2108}, COHSwitch(), "List", "List");
COHConf::List GenRuntimeLibSelect("GenRuntimeLibSelect", 0, {2201, 2200},
                                  {Item("None", 0, COHSwitch(), "None"), Item("CLIB", 1, COHSwitch(), "CLib"),
                                   Item("Custom CLIB", 2, COHSwitch(), "CLibCustom")},
                                  1, 1);
// Must list the same items in the same order as GenRuntimeLibSelect, because
// SelectionSlaveBehavior copies the position.
COHConf::List GenRuntimeLibSelectSlave("GenRuntimeLibSelectSlave", 0, {2202},
                                       {Item("None", 0, COHSwitch(), "None"), Item("CLIB", 1, COHSwitch(), "CLib"),
                                        Item("Custom CLIB", 2, COHSwitch(), "CLibCustom")},
                                       1, 1, new SelectionSlaveBehavior);
COHConf::Edit GenRTDescription("GenRTDescription", 0, {2204, 2203}, COHSwitch(), "", "", new DescriptionBehavior);
COHConf::EditB GenRTConfigPath("GenRTConfigPath", 0, {2209, 2208, 2210}, COHSwitch(), "", "", 1, "config", 4,
                               "Config Files (*.h) | *.h||", new ConfigFileBehavior);
COHConf::EditB GenRTLibraryPath("GenRTLibraryPath", 0, {2206, 2205, 2207}, COHSwitch(), "", "", 1, "lib", 4,
                                kLibraryFilter.c_str(), new LibraryFileBehavior);
COHConf::List GenLibInFormatter("GenLibInFormatter", 0, {2224, 2223},
                                {Item("Full", 0), Item("Large", 1), Item("Medium", 2), Item("Small", 3)}, 0, 0,
                                new InputFormatterBehavior);
COHConf::Edit GenLibInFormatterDescription("GenLibInFormatterDescription", 0, {2225, 0}, COHSwitch(), "", "",
                                           new InputFormatterDescription);
COHConf::List GenLibOutFormatter("GenLibOutFormatter", 0, {2221, 2220},
                                 {Item("Full", 0), Item("Large", 1), Item("Medium", 2), Item("Small", 3),
                                  Item("Tiny", 4)},
                                 0, 0, new OutputFormatterBehavior);
COHConf::Edit GenLibOutFormatterDescription("GenLibOutFormatterDescription", 0, {2222, 0}, COHSwitch(), "", "",
                                            new OutputFormatterDescription);
// Starts from the marker so that an update can fill in the size that fits the code model.
COHConf::Edit GeneralStack("GeneralStack", 0, {1243, 1245}, COHSwitch(), kUnsetMarker, kUnsetMarker,
                           new StackBehavior);

}  // namespace sam8
