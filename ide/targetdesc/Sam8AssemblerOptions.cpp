// The assembler's options.
#include <algorithm>

#include "ide/projectmanager/engine/options/COHUtil.h"
#include "ide/targetdesc/Sam8Options.h"

namespace sam8 {

namespace {

// Ends in a backslash. UserIncludesBehavior cuts exactly this length out of the older text, so the
// constant must match the stored form character for character.
constexpr const char* kStdInclude = "$TOOLKIT_DIR$\\INC\\";

bool On(const COHConf::Check& check, COHOptionMediator& context) { return check.ValueRef(context) != 0; }

// Enabled while every one of the given check boxes is on.
template <typename Base, int N>
class IfAllOn : public Base {
public:
    // Keeps the addresses and not the states, so the boxes must outlive the behaviour, as the
    // global options do. Pass exactly N boxes: with fewer, the rest of the array is null and
    // IsEnabled would dereference it.
    template <typename... Checks>
    explicit IfAllOn(const Checks&... checks) : checks_{&checks...}
    {
    }
    bool IsEnabled(COHOptionMediator& context) const override
    {
        return std::all_of(checks_, checks_ + N, [&](const COHConf::Check* check) { return On(*check, context); });
    }

private:
    const COHConf::Check* checks_[N];
};

template <int N>
using CheckIfAllOn = IfAllOn<COHConf::CheckDefaultBehavior, N>;

class ProcessorBehavior : public COHConf::CheckDefaultBehavior {
public:
    // Ignores its own value and switches and takes the number from the General processor variant:
    // variants 0 to 4 give "-v0" to "-v4", and a higher one adds nothing.
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        unsigned variant = GeneralProcessorVariant.ValueRef(context).current;
        if (variant <= 4)
            args.push_back("-v" + std::to_string(variant));
    }
};

class WarningsBehavior : public COHConf::RadioDefaultBehavior {
public:
    // The radio picks the switch, "-w+" or "-w-", while the AWarnWhat group picks its parameter.
    // With choice 1 and a range of 10 to 20, the "-w-" switch gets the parameter "10-20".
    void AppendArgs(const COHConf::MultiState<uint8_t>& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        std::string parameter;
        // Choice 0 falls to the default and leaves the parameter empty, so the switch is then
        // written without a warning number.
        switch (AWarnWhat.ValueRef(context).current) {
        case 1: parameter = AWarnOne.ValueRef(context); break;
        case 2: parameter = AWarnRange1.ValueRef(context) + "-" + AWarnRange2.ValueRef(context); break;
        default: break;
        }
        // The table has two entries, so the bound keeps an out-of-range state from reading past
        // it.
        if (switches != nullptr && value.current < 2)
            switches[value.current].AppendArgs(args, parameter);
    }
};

class WarningWhatEnabled : public COHConf::EditDefaultBehavior {
public:
    explicit WarningWhatEnabled(uint8_t what) : what_(what) {}
    // The edit field is open just while AWarnWhat stands on the choice it belongs to: 1 for the
    // single number, 2 for both ends of the range.
    bool IsEnabled(COHOptionMediator& context) const override { return AWarnWhat.ValueRef(context).current == what_; }

private:
    uint8_t what_;
};

class DefinesBehavior : public util::prefixedLinesBehavior {
public:
    // Keeps the two model symbols in the define list in step with the General code and data model.
    // The result tells the caller whether a symbol was written.
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override
    {
        const bool largeCode = GeneralCodeModel.ValueRef(context).current == 1;
        const bool largeData = OGeneralDataModel.ValueRef(context).current == 1;
        // The marker stands for a list that was never set. It is replaced by one symbol per model,
        // on separate lines, as the prefixed-lines base works on lines.
        if (value == kUnsetMarker) {
            value = std::string(largeCode ? "__CODE_MODEL_LARGE__" : "__CODE_MODEL_SMALL__") + "\r\n" +
                    (largeData ? "__DATA_MODEL_LARGE__" : "__DATA_MODEL_SMALL__");
            return true;
        }
        // Upper case lets the searches below find a symbol typed in lower case. The unsigned char
        // parameter matters because toupper is undefined for negative values other than EOF.
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        // The rules come in pairs with opposite conditions, so one rule of each pair applies: it
        // looks for the symbol of the wrong model and names the right one.
        const std::pair<bool, std::pair<const char*, const char*>> rules[] = {
            {!largeCode, {"__CODE_MODEL_LARGE__", "__CODE_MODEL_SMALL__"}},
            {largeCode, {"__CODE_MODEL_SMALL__", "__CODE_MODEL_LARGE__"}},
            {!largeData, {"__DATA_MODEL_LARGE__", "__DATA_MODEL_SMALL__"}},
            {largeData, {"__DATA_MODEL_SMALL__", "__DATA_MODEL_LARGE__"}},
        };
        for (const auto& [applies, texts] : rules) {
            size_t at = value.find(texts.first);
            if (applies && at != std::string::npos) {
                value.replace(at, std::char_traits<char>::length(texts.first), texts.second);
                // One symbol is replaced per call. If both models are wrong, the first call
                // corrects the code model and a second call the data model.
                return true;
            }
        }
        return false;
    }
};

class OldIncludesBehavior : public util::pathLinesBehavior {
public:
    bool UpdateValue(std::string& value, COHOptionMediator&) const override
    {
        // Only the unset marker is replaced, so a stored path list survives.
        if (value != kUnsetMarker)
            return false;
        value = "$TOOLKIT_DIR$\\inc\\";
        return true;
    }
};

// The older include option's text, or the uninitialised marker when the settings lack it.
std::string OldIncludes(COHOptionMediator& context)
{
    // Reading an option that the settings lack throws. Turning that into a marker lets the two
    // DeriveValue methods below tell a missing list from a stored one.
    try {
        return AIncludes.ValueRef(context);
    } catch (const CGiMessageException&) {
        return kUninitialized;
    }
}

class IgnoreStdIncludesBehavior : public COHConf::CheckDefaultBehavior {
public:
    // Works out the box from the older include list: a list without the standard directory means
    // that it was left out on purpose, giving 1. A missing list or one that holds the directory
    // gives 0.
    bool DeriveValue(uint8_t& value, COHOptionMediator& context) const override
    {
        const std::string old = OldIncludes(context);
        uint8_t derived = old == kUninitialized ? 0 : (old.find(kStdInclude) == std::string::npos ? 1 : 0);
        bool changed = derived != value;
        value = derived;
        return changed;
    }
};

class StdIncludesBehavior : public util::pathLinesBehavior {
public:
    // The standard path can be edited only while it is in use.
    bool IsEnabled(COHOptionMediator& context) const override { return !On(AIgnoreStdInclude, context); }
};

class UserIncludesBehavior : public util::pathLinesBehavior {
public:
    // Takes over the older include list without the standard directory, which AStdIncludes now
    // supplies. A missing older list gives an empty text.
    bool DeriveValue(std::string& value, COHOptionMediator& context) const override
    {
        std::string derived;
        const std::string old = OldIncludes(context);
        if (old != kUninitialized) {
            derived = old;
            size_t at = derived.find(kStdInclude);
            if (at != std::string::npos) {
                size_t length = std::char_traits<char>::length(kStdInclude);
                // Takes the line break along with the path, so no blank first line remains: the
                // standard path, a break and "C:\my\" become "C:\my\". At the end of the text the
                // comparison simply fails, since the position never passes the text's size.
                if (derived.compare(at + length, 2, "\r\n") == 0)
                    length += 2;
                derived.erase(at, length);
            }
        }
        bool changed = derived != value;
        value = derived;
        return changed;
    }
};

class ListingBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(AList, context); }
    // Gathers the states of four other boxes into one "-c" argument. With the listing off it is
    // "-cD". With it on, macro expansions off and macro definitions on, it is "-cEM".
    void AppendArgs(const uint8_t& value, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        std::string letters;
        if (value) {
            // The test is inverted here: E is written when macro expansions are off, while the
            // other letters stand for boxes that are on.
            if (!On(MacExps, context))
                letters += 'E';
            if (On(OnlyAssed, context))
                letters += 'A';
            if (On(MultiLine, context))
                letters += 'O';
            if (On(MacDefs, context))
                letters += 'M';
        } else {
            letters = "D";
        }
        // With the listing and macro expansions on and the other three off there is no letter, and
        // the argument is left out.
        if (!letters.empty())
            args.push_back("-c" + letters);
    }
};

class CrossReferenceBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(AList, context); }
    // The three detail boxes have no switches of their own; their letters become the parameter of
    // "-x". Defines and dual spacing together give "D2", and no detail at all still writes the
    // switch.
    void AppendArgs(const uint8_t& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        if (!value || switches == nullptr)
            return;
        std::string letters;
        if (On(AXRefDefines, context))
            letters += 'D';
        if (On(AXRefInternal, context))
            letters += 'I';
        if (On(AXRefDual, context))
            letters += '2';
        // Index 1 is the switch for the ticked state; index 0 belongs to the unticked one.
        switches[1].AppendArgs(args, letters);
    }
};

class RangeChecked : public COHConf::EditDefaultBehavior {
public:
    // Holds pointers to the boxes, so their state is read afresh at each IsEnabled call. With an
    // empty list the field would be enabled at all times.
    RangeChecked(long minimum, long maximum, std::vector<const COHConf::Check*> checks)
        : minimum_(minimum), maximum_(maximum), checks_(std::move(checks))
    {
    }
    bool IsEnabled(COHOptionMediator& context) const override
    {
        return std::all_of(checks_.begin(), checks_.end(), [&](const COHConf::Check* check) { return On(*check, context); });
    }
    bool Validate(const std::string& value, COHOptionMediator&, std::string& message) const override
    {
        // Both bounds are passed to the shared number check, which also receives the message text
        // to fill in.
        return util::CheckNumberRange(value, minimum_, maximum_, message);
    }

private:
    long minimum_;
    long maximum_;
    std::vector<const COHConf::Check*> checks_;
};

class ExtraOptionsBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(AExtraOptionsCheck, context); }
    void AppendArgs(const std::string& value, const COHSwitch*, COHArgList& args, COHOptionMediator&) const override
    {
        // The option's own switch is ignored; the typed text supplies complete arguments.
        util::AppendExtraOptions(value, args);
    }
};

class OutputFileBehavior : public COHConf::EditDefaultBehavior {
public:
    // Forces the fixed name whatever was stored. Returning false once it is in place lets repeated
    // updates settle.
    bool UpdateValue(std::string& value, COHOptionMediator&) const override
    {
        if (value == "$FILE_BNAME$.r18")
            return false;
        value = "$FILE_BNAME$.r18";
        return true;
    }
};

COHListItem Item(const char* label, int value, const char* theSwitch)
{
    return COHListItem{label, 0, COHSwitch(theSwitch), value, "", {}};
}

// Must stay above the options: globals in one source file are constructed in the order of
// definition, and the option constructors below take this object.
const COHSwitch kNone;

}  // namespace

// The first switch belongs to the unticked box and the second to the ticked one. Here both exist,
// so either state is spelled out on the command line.
COHConf::Check ACaseSensitivity("ACaseSensitivity", 1, std::vector<int>{1141}, COHSwitch("-s-"), COHSwitch("-s+"), 1, 1);
COHConf::Check AMultibyteSupport("AMultibyteSupport", 1, std::vector<int>{1142}, kNone, COHSwitch("-n"), 0, 0);
COHConf::List MacroChars("MacroChars", 1, {1169, 1170},
                         {Item("< >", 0, "-M<>"), Item("( )", -1, "-M()"), Item("[ ]", -1, "-M[]"),
                          Item("{ }", -1, "-M{}")},
                         0, 0);
COHConf::Check Debug("Debug", 1, std::vector<int>{2410}, kNone, COHSwitch("-r"), 0, 1);
COHConf::Check AList("AList", 1, std::vector<int>{1158}, kNone, COHSwitch("-L"), 0, 0, new util::pathBehavior(ListPath));
// The switch sits in the unticked slot: the header is on by default and "-N" is written to turn it
// off.
COHConf::Check AListHeader("AListHeader", 1, std::vector<int>{1160}, COHSwitch("-N"), kNone, 1, 1,
                           new util::ifChecked<COHConf::Check>(AList));
// Has no switches because ListingBehavior writes the "-c" argument itself, for both states.
COHConf::Check AListing("AListing", 1, std::vector<int>{1159}, kNone, kNone, 1, 1, new ListingBehavior);
COHConf::Check Includes("Includes", 1, std::vector<int>{1155}, kNone, COHSwitch("-i"), 0, 0,
                        new CheckIfAllOn<2>(AList, AListing));
// This box and MacExps, OnlyAssed and MultiLine have no switches, since ListingBehavior reads them
// for its letters. A new listing letter needs both a box like these and a line there.
COHConf::Check MacDefs("MacDefs", 1, std::vector<int>{1164}, kNone, kNone, 0, 0, new CheckIfAllOn<2>(AList, AListing));
COHConf::Check MacExps("MacExps", 1, std::vector<int>{1163}, kNone, kNone, 1, 1, new CheckIfAllOn<2>(AList, AListing));
COHConf::Check MacExec("MacExec", 1, std::vector<int>{1162}, kNone, COHSwitch("-B"), 0, 0,
                       new CheckIfAllOn<2>(AList, AListing));
COHConf::Check OnlyAssed("OnlyAssed", 1, std::vector<int>{1146}, kNone, kNone, 0, 0,
                         new CheckIfAllOn<2>(AList, AListing));
COHConf::Check MultiLine("MultiLine", 1, std::vector<int>{1165}, kNone, kNone, 0, 0,
                         new CheckIfAllOn<2>(AList, AListing));
COHConf::Check AXRef("AXRef", 1, std::vector<int>{1147}, kNone, COHSwitch("-x"), 0, 0, new CrossReferenceBehavior);
// The three cross-reference details likewise carry no switch; CrossReferenceBehavior turns them
// into letters after "-x".
COHConf::Check AXRefDefines("AXRefDefines", 1, std::vector<int>{1200}, kNone, kNone, 0, 0,
                            new CheckIfAllOn<2>(AList, AXRef));
COHConf::Check AXRefInternal("AXRefInternal", 1, std::vector<int>{1201}, kNone, kNone, 0, 0,
                             new CheckIfAllOn<2>(AList, AXRef));
COHConf::Check AXRefDual("AXRefDual", 1, std::vector<int>{1152}, kNone, kNone, 0, 0, new CheckIfAllOn<2>(AList, AXRef));
// Only opens the PageLength field below; it adds no argument itself.
COHConf::Check PageLengthCheck("PageLengthCheck", 1, std::vector<int>{1172}, kNone, kNone, 0, 0,
                               new util::ifChecked<COHConf::Check>(AList));
COHConf::Edit PageLength("PageLength", 1, {1173}, COHSwitch("-p"), "80", "80",
                         new RangeChecked(10, 150, {&AList, &PageLengthCheck}));
COHConf::Edit TabSpacing("TabSpacing", 1, {1176, 1175}, COHSwitch("-t"), "8", "8", new RangeChecked(2, 9, {&AList}));
COHConf::Check AIgnoreStdInclude("AIgnoreStdInclude", 1, std::vector<int>{2440}, kNone, kNone, 0, 0,
                                 new IgnoreStdIncludesBehavior);
COHConf::Edit AStdIncludes("AStdIncludes", 1, {2441}, COHSwitch("-I"), kStdInclude, kStdInclude,
                           new StdIncludesBehavior);
COHConf::Edit AUserIncludes("AUserIncludes", 1, {2442, 2443}, COHSwitch("-I"), "", "", new UserIncludesBehavior);
// Starts as the unset marker, so the first update fills in the symbols for the current models.
COHConf::Edit ADefines("ADefines", 1, {2444, 2445}, COHSwitch("-D"), kUnsetMarker, kUnsetMarker, new DefinesBehavior);
COHConf::Radio AWarnEnable("AWarnEnable", 1, 2, {1192, 1191, 2605}, {COHSwitch("-w+"), COHSwitch("-w-")}, 0, 0,
                           new WarningsBehavior);
// Has no switches: WarningsBehavior reads the choice, and the three fields below open according to
// it.
COHConf::Radio AWarnWhat("AWarnWhat", 1, 3, {1190, 1194, 1196}, {}, 0, 0);
COHConf::Edit AWarnOne("AWarnOne", 1, {1195}, kNone, "", "", new WarningWhatEnabled(1));
COHConf::Edit AWarnRange1("AWarnRange1", 1, {1199}, kNone, "", "", new WarningWhatEnabled(2));
COHConf::Edit AWarnRange2("AWarnRange2", 1, {1197, 1198}, kNone, "", "", new WarningWhatEnabled(2));
COHConf::Check AMaxErrOn("AMaxErrOn", 1, std::vector<int>{2603}, kNone, kNone, 0, 0);
COHConf::Edit AMaxErrNum("AMaxErrNum", 1, {2604}, COHSwitch("-E"), "100", "100",
                         new RangeChecked(1, 1342177279, {&AMaxErrOn}));
COHConf::Check AExtraOptionsCheck("AExtraOptionsCheck", 1, std::vector<int>{2600}, kNone, kNone, 0, 0);
COHConf::Edit AExtraOptions("AExtraOptions", 1, {2602, 2601}, COHSwitch(""), "", "", new ExtraOptionsBehavior);
// Both switches are empty because ProcessorBehavior builds "-v" from the General variant, whatever
// the value of this box.
COHConf::Check IProcessor("IProcessor", 1, std::vector<int>{}, kNone, kNone, 0, 0, new ProcessorBehavior);
COHConf::Check AObjPrefix("AObjPrefix", 1, std::vector<int>{}, kNone, COHSwitch("-O"), 1, 1,
                          new util::pathBehavior(ObjPath));
COHConf::Edit OAutputFile("OAutputFile", 1, {}, kNone, "", "", new OutputFileBehavior);
// Besides its own switch, this list is the source from which OldIncludes feeds AIgnoreStdInclude
// and AUserIncludes.
COHConf::Edit AIncludes("AIncludes", 1, {1156, 1157}, COHSwitch("-I"), kUnsetMarker, kUnsetMarker,
                        new OldIncludesBehavior);
COHConf::Check ANoIfdefMatching("ANoIfdefMatching", 1, std::vector<int>{1140}, kNone, COHSwitch("-d"), 0, 0);
COHConf::Check IncExterns("IncExterns", 1, std::vector<int>{1153}, kNone, COHSwitch("-X"), 0, 0);
COHConf::Check MakeLibrary("MakeLibrary", 1, std::vector<int>{1171}, kNone, COHSwitch("-b"), 0, 0);
COHConf::Check OnlyActive("OnlyActive", 1, std::vector<int>{1149}, kNone, COHSwitch("-T"), 0, 0,
                          new CheckIfAllOn<2>(AList, AListing));

}  // namespace sam8
