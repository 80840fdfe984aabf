// The compiler's options, with the common compiler options (names beginning with "CC").
#include <atomic>

#include "ide/projectmanager/engine/options/COHUtil.h"
#include "ide/targetdesc/Sam8CompilerOptions.h"
#include "ide/targetdesc/Sam8Options.h"

namespace sam8 {

namespace {

using RadioState = COHConf::MultiState<uint8_t>;
using ListState = COHConf::MultiState<unsigned int>;
using CheckState = COHConf::MultiCheckState<unsigned int>;

// Raised when the size/speed choice or the optimization level changed since the check list of
// transformations was last updated.
std::atomic<bool> gSizeSpeedChanged{false};
// Kept apart from gSizeSpeedChanged so that each slave option raises its own flag;
// TransformationsBehavior::UpdateValue clears both together.
std::atomic<bool> gLevelChanged{false};

bool On(const COHConf::Check& check, COHOptionMediator& context) { return check.ValueRef(context) != 0; }

// Writes on a difference and tells whether it did, which is what the UpdateValue methods hand
// back. Both arguments must give the same T, so callers wrap literals in std::string or uint8_t.
template <typename T>
bool Assign(T& target, const T& value)
{
    if (target == value)
        return false;
    target = value;
    return true;
}

// Offers the option unless the processor variant is at position 3 or 4, SAM8xRI and SAM8xRCRI in
// the General list. CodeModelBehavior bars the large code model for the same two.
class TinyFuncBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override
    {
        unsigned variant = GeneralProcessorVariant.ValueRef(context).current;
        return variant != 3 && variant != 4;
    }
};

// Builds its argument from two options: the radio button chooses the switch and
// CompilerOptimization supplies the text passed to it. Button 0 with level 3 uses the -z switch
// with "9"; button 1 with level 1 uses -s with "3".
class OptimizationBehavior : public COHConf::RadioDefaultBehavior {
public:
    void AppendArgs(const RadioState& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        // Indexed by the position in the level list, None to High, so the order here must match
        // Levels().
        static const char* const kDigits[] = {"2", "3", "6", "9"};
        unsigned level = CompilerOptimization.ValueRef(context).current;
        // The bounds match the two switches and the four digits; a selection outside them adds no
        // argument.
        if (switches != nullptr && value.current < 2 && level < 4)
            switches[value.current].AppendArgs(args, kDigits[level]);
    }
};

// Mirrors CompilerOptSizeSpeed and notes when the selected button moves, so that the
// transformations can be reset. DeriveValue copies the master without raising the flag.
class SizeSpeedSlaveBehavior : public COHConf::RadioDefaultBehavior {
public:
    bool DeriveValue(RadioState& value, COHOptionMediator& context) const override
    {
        value = CompilerOptSizeSpeed.ValueRef(context);
        return true;
    }
    bool UpdateValue(RadioState& value, COHOptionMediator& context) const override
    {
        const RadioState& master = CompilerOptSizeSpeed.ValueRef(context);
        if (value == master)
            return false;
        // The states can differ in more than the selected button, so the flag depends on current
        // alone. The test has to come before the copy below, which makes the two equal.
        if (value.current != master.current)
            gSizeSpeedChanged = true;
        value = master;
        return true;
    }
};

// Does for the optimization level what SizeSpeedSlaveBehavior does for the size/speed choice. The
// slave holds the last level seen, which is what makes a change visible.
class LevelSlaveBehavior : public COHConf::ListDefaultBehavior {
public:
    bool DeriveValue(ListState& value, COHOptionMediator& context) const override
    {
        value = CompilerOptimization.ValueRef(context);
        return true;
    }
    bool UpdateValue(ListState& value, COHOptionMediator& context) const override
    {
        const ListState& master = CompilerOptimization.ValueRef(context);
        if (value == master)
            return false;
        if (TcxOptimizationLevelSlave.ItemValue(value.current) != CompilerOptimization.ItemValue(master.current))
            gLevelChanged = true;
        value = master;
        return true;
    }
};

// Limits the transformations to those the level permits, and ticks or clears them afresh after a
// change of level or size/speed choice. Between such changes the checked flags are left alone, so
// the user's own choices last until the next one.
class TransformationsBehavior : public COHConf::CheckListDefaultBehavior {
public:
    bool UpdateValue(CheckState& value, COHOptionMediator& context) const override
    {
        // The value is dropped: both slaves are read before the flags, because their UpdateValue
        // methods are what raises them. Testing the flags first could miss a change until the
        // following update.
        TcxOptSizeOrSpeedSlave.ValueRef(context);
        const int level = SelectedValue(TcxOptimizationLevelSlave, context);
        // The single | evaluates both sides, so both flags are cleared in one go. With || a raised
        // first flag would leave the second one up and cause another reset at a later update.
        const bool reset = gSizeSpeedChanged.exchange(false) | gLevelChanged.exchange(false);
        bool changed = false;
        for (size_t i = 0; i < value.Size(); ++i) {
            const int v = CompilerAllowList.Desc().PresentItemValue(i);
            // Values 0 and 3 (common subexpression elimination and code motion) need level 2 or 3;
            // 1, 2 and 4 need level 3. At level 2 the five items therefore get 1, 0, 0, 1, 0, and
            // at levels 0 and 1 they all get 0.
            const bool allowed = ((v == 0 || v == 3) && (level == 2 || level == 3)) ||
                                 ((v == 1 || v == 2 || v == 4) && level == 3);
            value.available[i] = allowed ? 1 : 0;
            // Assign stands before || so that it runs for each item even once changed is true.
            if (reset)
                changed = Assign(value.checked[i], uint8_t(allowed ? 1 : 0)) || changed;
        }
        return changed;
    }
};

// Passes --library_module when TcxModuleType stands at 1, whether the user chose that or
// ModuleTypeBehavior took it from the output type. The check's own value is not consulted.
class ModuleTypeOverrideBehavior : public COHConf::CheckDefaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        if (TcxModuleType.ValueRef(context).current == 1)
            args.push_back("--library_module");
    }
};

// Lets the user pick the module type while the override is on and otherwise follows the General
// output type: library output gives 1, anything else 0.
class ModuleTypeBehavior : public COHConf::RadioDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(TcxModuleTypeOverride, context); }
    bool UpdateValue(RadioState& value, COHOptionMediator& context) const override
    {
        if (On(TcxModuleTypeOverride, context))
            return false;
        return Assign(value.current, uint8_t(GOutputBinary.ValueRef(context).current == 1 ? 1 : 0));
    }
};

class ExtraOptionsBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(TcxUseExtraOptions, context); }
    void AppendArgs(const std::string& value, const COHSwitch*, COHArgList& args, COHOptionMediator&) const override
    {
        util::AppendExtraOptions(value, args);
    }
};

// Sets the name back to the base-name pattern at each update, so another value does not outlast
// the next one.
class OutputFileBehavior : public COHConf::EditDefaultBehavior {
public:
    bool UpdateValue(std::string& value, COHOptionMediator&) const override
    {
        return Assign(value, std::string("$FILE_BNAME$.r18"));
    }
};

// Turns the General processor variant into two separate arguments, for example --core and sam8xri
// for position 3. The position is the index, so kCores must keep the order of the items in
// GeneralProcessorVariant.
class ProcessorBehavior : public COHConf::CheckDefaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        static const char* const kCores[] = {"sam8", "sam8x", "sam8xrc", "sam8xri", "sam8xrcri"};
        unsigned variant = GeneralProcessorVariant.ValueRef(context).current;
        if (variant < 5) {
            args.push_back("--core");
            args.push_back(kCores[variant]);
        }
    }
};

// The switch of the item selected in a General list.
class GeneralListSwitch : public COHConf::CheckDefaultBehavior {
public:
    // Binds the reference without reading the list. That matters because the General lists are
    // defined in another source file and may not be constructed yet when the options here are.
    explicit GeneralListSwitch(const COHConf::List& list) : list_(list) {}
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        // A position past the end of the item table adds nothing. For Large in GeneralCodeModel
        // the switch found is --code_model with "large".
        unsigned selected = list_.ValueRef(context).current;
        const std::vector<COHListItem>& items = list_.Desc().Items();
        if (selected < items.size())
            items[selected].itemSwitch.AppendArgs(args, "");
    }

private:
    const COHConf::List& list_;
};

class EepromBehavior : public COHConf::CheckDefaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        if (On(GeneralEeprom, context))
            args.push_back("--enable_eeprom_support");
    }
};

// An empty name is an error while the module name is in use; with CompilerObjUseModuleName off it
// passes.
class ModuleNameBehavior : public COHConf::EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return On(CompilerObjUseModuleName, context); }
    bool Validate(const std::string& value, COHOptionMediator& context, std::string& message) const override
    {
        if (value.empty() && On(CompilerObjUseModuleName, context)) {
            message = "You have to type a module name";
            return false;
        }
        return true;
    }
};

// Reads CCIncludePaths when asked to derive a value, but copies nothing and returns false, so this
// option keeps its own text. A CGiMessageException from the read is swallowed; other exceptions go
// on to the caller.
class IncludePathsBehavior : public util::pathLinesBehavior {
public:
    bool DeriveValue(std::string&, COHOptionMediator& context) const override
    {
        try {
            CCIncludePaths.ValueRef(context);
        } catch (const CGiMessageException&) {
        }
        return false;
    }
};

// Same read as in IncludePathsBehavior, with the same handling of CGiMessageException; the check's
// value is left untouched.
class StdIncludeCheckBehavior : public COHConf::CheckDefaultBehavior {
public:
    bool DeriveValue(uint8_t&, COHOptionMediator& context) const override
    {
        try {
            CCIncludePaths.ValueRef(context);
        } catch (const CGiMessageException&) {
        }
        return false;
    }
};

class StdIncludePathBehavior : public util::pathLinesBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return !On(CCStdIncCheck, context); }
    bool UpdateValue(std::string& value, COHOptionMediator&) const override
    {
        // Puts the toolkit folder back whatever the field held; this also replaces the
        // kUninitialized the option starts with.
        return Assign(value, std::string("$TOOLKIT_DIR$\\inc\\"));
    }
};

class PreIncludeBehavior : public COHConf::EditDefaultBehavior {
public:
    void AppendArgs(const std::string& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator&) const override
    {
        // An empty file name would otherwise leave --preinclude without its file.
        if (!value.empty() && switches != nullptr)
            switches->AppendArgs(args, value);
    }
};

// A list or preprocessor output: its switch text, then the list folder as a path argument.
class ListOutputBehavior : public util::pathBehavior {
public:
    enum Kind { kPreprocessor, kCList, kAssemblerList };
    explicit ListOutputBehavior(Kind kind) : util::pathBehavior(ListPath), kind_(kind) {}
    bool IsEnabled(COHOptionMediator&) const override { return true; }
    void AppendArgs(const uint8_t& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override
    {
        if (!value)
            return;
        std::string text;
        if (kind_ == kPreprocessor) {
            const bool comments = On(CCPreprocComments, context);
            const bool lines = On(CCPreprocLine, context);
            // The = appears only if a letter follows: comments alone give --preprocess=c, both
            // checks give --preprocess=cl, and neither gives plain --preprocess.
            text = "--preprocess";
            if (comments || lines)
                text += '=';
            if (comments)
                text += 'c';
            if (lines)
                text += 'l';
        } else if (kind_ == kCList) {
            // The letter's case tells mnemonics on (C) from off (c), and N is added when messages
            // are off. With both unchecked the text is -lcN.
            text = std::string("-l") + (On(CCListCMnemonics, context) ? "C" : "c");
            if (!On(CCListCMessages, context))
                text += 'N';
        } else {
            const bool source = On(CCListAssSource, context);
            const bool frames = On(CCCompilerRuntimeInfo, context);
            // Four letters cover the two checks: A for source and runtime information, B for
            // source alone, a for runtime information alone, b for neither.
            text = std::string("-l") + (source ? (frames ? "A" : "B") : (frames ? "a" : "b"));
        }
        args.push_back(text);
        util::pathBehavior::AppendArgs(value, switches, args, context);
    }

private:
    Kind kind_;
};

COHListItem Level(const char* label, int value) { return COHListItem{label, 0, COHSwitch(), value, "", {}}; }

// Shared by the master list and its slave, so both have the same positions. Values equal
// positions, and the items carry no switch because OptimizationBehavior turns the level into a
// digit.
std::vector<COHListItem> Levels() { return {Level("None", 0), Level("Low", 1), Level("Medium", 2), Level("High", 3)}; }

// The value is the key that TransformationsBehavior tests; a new item needs its value added there
// or it stays unavailable.
COHCheckListItem Transformation(const char* label, const char* offSwitch, int value)
{
    return COHCheckListItem{label, 0, COHSwitch(), COHSwitch(offSwitch), 1, 0, value, {}};
}

// Defined ahead of the options, as objects in one source file are constructed from top to bottom
// and the options take these as arguments.
const COHSwitch kNone;
const COHSwitch kEmptyKind1("");

}  // namespace

COHConf::Check TcxRequirePrototypes("TcxRequirePrototypes", 1, std::vector<int>{2305}, kNone,
                                    COHSwitch("--require_prototypes"), 0, 0);
COHConf::Radio TcxLanguageConformance("TcxLanguageConformance", 1, 3, {2307, 2308, 2309, 2306},
                                      {COHSwitch("-e"), kNone, COHSwitch("--strict_ansi")}, 0, 0);
COHConf::Radio TcxCharIs("TcxCharIs", 1, 2, {2311, 2312, 2310}, {COHSwitch("--char_is_signed"), kNone}, 1, 1, nullptr,
                         {"signed", "unsigned"});
COHConf::Check CompilerMultibyte("CompilerMultibyte", 1, std::vector<int>{2313}, kNone, COHSwitch("--enable_multibytes"),
                                 0, 0);
COHConf::Check CompilerDataAlign("CompilerDataAlign", 1, std::vector<int>{1249}, kNone,
                                 COHSwitch("--disable_data_alignment"), 0, 0);
COHConf::Check CompilerConstRom("CompilerConstRom", 1, std::vector<int>{1246}, kNone,
                                COHSwitch("--place_constants_in_rom"), 0, 0);
COHConf::Check CompilerTinyFuncRt("CompilerTinyFuncRt", 1, std::vector<int>{1203}, kNone,
                                  COHSwitch("--generate_tinyfunc_runtime_library_calls"), 0, 0, new TinyFuncBehavior);
// The order of the switches is the order of the buttons. CompilerOptimization may be defined
// further down because the behavior reads it in AppendArgs, not in its constructor.
COHConf::Radio CompilerOptSizeSpeed("CompilerOptSizeSpeed", 1, 2, {2321, 2322}, {COHSwitch("-z"), COHSwitch("-s")}, 0,
                                    0, new OptimizationBehavior);
// Has no switch and no behavior; the level reaches the command line through CompilerOptSizeSpeed.
COHConf::List CompilerOptimization("CompilerOptimization", 1, {2323, 2320}, Levels(), 3, 1);
// The two slaves have no switches; they serve to detect changes of their masters for
// CompilerAllowList.
COHConf::Radio TcxOptSizeOrSpeedSlave("TcxOptSizeOrSpeedSlave", 1, 2, {2326, 2327}, {}, 0, 0,
                                      new SizeSpeedSlaveBehavior);
COHConf::List TcxOptimizationLevelSlave("TcxOptimizationLevelSlave", 1, {2328}, Levels(), 3, 1, new LevelSlaveBehavior);
COHConf::CheckList CompilerAllowList("CompilerAllowList", 1, {2325, 2324},
                                     {Transformation("Common subexpression elimination", "--no_cse", 0),
                                      Transformation("Loop unrolling", "--no_unroll", 1),
                                      Transformation("Function inlining", "--no_inline", 2),
                                      Transformation("Code motion", "--no_code_motion", 3),
                                      Transformation("Type-based alias analysis", "--no_tbaa", 4)},
                                     new TransformationsBehavior);
COHConf::Check TcxModuleTypeOverride("TcxModuleTypeOverride", 1, std::vector<int>{2333, 2330}, kNone, kNone, 0, 0,
                                     new ModuleTypeOverrideBehavior);
COHConf::Radio TcxModuleType("TcxModuleType", 1, 2, {2331, 2332}, {}, 0, 0, new ModuleTypeBehavior);
COHConf::Check CompilerObjUseModuleName("CompilerObjUseModuleName", 1, std::vector<int>{2334}, kNone, kNone, 0, 0);
COHConf::Edit CompilerObjModuleName("CompilerObjModuleName", 1, {2335}, COHSwitch("--module_name="), "$FILE_BNAME$",
                                    "$FILE_BNAME$", new ModuleNameBehavior);
COHConf::Check CompilerDebugInfo("CompilerDebugInfo", 1, std::vector<int>{2336}, kNone, COHSwitch("--debug"), 0, 1);
// Has no switch; checking it closes CCStdIncludePath through StdIncludePathBehavior::IsEnabled.
COHConf::Check CCStdIncCheck("CCStdIncCheck", 1, std::vector<int>{28766}, kNone, kNone, 0, 0,
                             new StdIncludeCheckBehavior);
COHConf::Edit CCStdIncludePath("CCStdIncludePath", 1, {28767}, COHSwitch("-I", ""), kUninitialized, kUninitialized,
                               new StdIncludePathBehavior);
// Uses the numbers 28720 and 28721 and the -I switch, as CCIncludePaths does below, but starts
// empty and not with the toolkit folder.
COHConf::Edit CCIncludePath2("CCIncludePath2", 1, {28720, 28721}, COHSwitch("-I", ""), "", "",
                             new IncludePathsBehavior);
COHConf::EditB PreInclude("PreInclude", 1, {28763, 28765, 28764}, COHSwitch("--preinclude", ""), "", "", 1, "", 0, "",
                          new PreIncludeBehavior);
COHConf::Edit CCDefines("CCDefines", 1, {28722, 28723}, COHSwitch("-D", ""), "NDEBUG", "",
                        new util::prefixedLinesBehavior);
COHConf::Check CCPreprocFile("CCPreprocFile", 1, std::vector<int>{28724}, kNone, kEmptyKind1, 0, 0,
                             new ListOutputBehavior(ListOutputBehavior::kPreprocessor));
// Its effect lies in ListOutputBehavior, which adds the c to --preprocess.
COHConf::Check CCPreprocComments("CCPreprocComments", 1, std::vector<int>{28725}, kNone, kNone, 0, 0,
                                 new util::ifChecked<COHConf::Check>(CCPreprocFile));
COHConf::Check CCPreprocLine("CCPreprocLine", 1, std::vector<int>{28726}, kNone, kNone, 0, 0,
                             new util::ifChecked<COHConf::Check>(CCPreprocFile));
COHConf::Check CCListCFile("CCListCFile", 1, std::vector<int>{28736}, kNone, kEmptyKind1, 0, 0,
                           new ListOutputBehavior(ListOutputBehavior::kCList));
COHConf::Check CCListCMnemonics("CCListCMnemonics", 1, std::vector<int>{28737}, kNone, kNone, 0, 0,
                                new util::ifChecked<COHConf::Check>(CCListCFile));
// Works in reverse: checking it drops the N from the C list switch.
COHConf::Check CCListCMessages("CCListCMessages", 1, std::vector<int>{28738}, kNone, kNone, 0, 0,
                               new util::ifChecked<COHConf::Check>(CCListCFile));
COHConf::Check CCListAssFile("CCListAssFile", 1, std::vector<int>{28739}, kNone, kEmptyKind1, 0, 0,
                             new ListOutputBehavior(ListOutputBehavior::kAssemblerList));
COHConf::Check CCListAssSource("CCListAssSource", 1, std::vector<int>{28740}, kNone, kNone, 0, 0,
                               new util::ifChecked<COHConf::Check>(CCListAssFile));
COHConf::Check CCCompilerRuntimeInfo("CCCompilerRuntimeInfo", 1, std::vector<int>{28762}, kNone, kNone, 0, 0,
                                     new util::ifChecked<COHConf::Check>(CCListAssFile));
COHConf::Check CCEnableRemarks("CCEnableRemarks", 1, std::vector<int>{28752}, kNone, COHSwitch("--remarks"), 0, 0);
COHConf::Edit CCDiagSuppress("CCDiagSuppress", 1, {28754, 28753}, COHSwitch("--diag_suppress", ""), "", "",
                             new util::compactCommaLineBehavior);
COHConf::Edit CCDiagRemark("CCDiagRemark", 1, {28756, 28755}, COHSwitch("--diag_remark", ""), "", "",
                           new util::compactCommaLineBehavior);
COHConf::Edit CCDiagWarning("CCDiagWarning", 1, {28758, 28757}, COHSwitch("--diag_warning", ""), "", "",
                            new util::compactCommaLineBehavior);
COHConf::Edit CCDiagError("CCDiagError", 1, {28760, 28759}, COHSwitch("--diag_error", ""), "", "",
                          new util::compactCommaLineBehavior);
COHConf::Check CCDiagWarnAreErr("CCDiagWarnAreErr", 1, std::vector<int>{28761}, kNone,
                                COHSwitch("--warnings_are_errors"), 0, 0);
COHConf::Check TcxUseExtraOptions("TcxUseExtraOptions", 1, std::vector<int>{2600}, kNone, kNone, 0, 0);
COHConf::Edit TcxExtraOptions("TcxExtraOptions", 1, {2602, 2601}, kEmptyKind1, "", "", new ExtraOptionsBehavior);
COHConf::Edit TcxOutputFile("TcxOutputFile", 1, {}, kNone, "", "", new OutputFileBehavior);
COHConf::Check CompilerObjPrefix("CompilerObjPrefix", 1, std::vector<int>{}, kNone, COHSwitch("-o", ""), 1, 1,
                                 new util::pathBehavior(ObjPath));
COHConf::Check CompilerProcessor("CompilerProcessor", 1, std::vector<int>{}, kNone, kNone, 0, 0, new ProcessorBehavior);
// This check and CompilerDataModel have no switch; the behavior fetches it from the item selected
// in the General list.
COHConf::Check CompilerCodeModel("CompilerCodeModel", 1, std::vector<int>{}, kNone, kNone, 0, 0,
                                 new GeneralListSwitch(GeneralCodeModel));
COHConf::Check CompilerDataModel("CompilerDataModel", 1, std::vector<int>{}, kNone, kNone, 0, 0,
                                 new GeneralListSwitch(OGeneralDataModel));
COHConf::Check CompilerEeprom("CompilerEeprom", 1, std::vector<int>{}, kNone, kNone, 0, 0, new EepromBehavior);
// The switch -e is the first of the two here, while the checks around it give theirs as the
// second; keep the order when editing.
COHConf::Check CompilerDisableExtensions("CompilerDisableExtensions", 1, std::vector<int>{28673}, COHSwitch("-e"), kNone,
                                         0, 0);
COHConf::Check CompilerStrictIsoAnsi("CompilerStrictIsoAnsi", 1, std::vector<int>{28674}, kNone,
                                     COHSwitch("--strict_ansi"), 0, 0,
                                     new util::ifChecked<COHConf::Check>(CompilerDisableExtensions));
COHConf::Check CompilerSignedChar("CompilerSignedChar", 1, std::vector<int>{28672}, kNone,
                                  COHSwitch("--char_is_signed"), 0, 0);
COHConf::Check CompilerMakeLibraryModule("CompilerMakeLibraryModule", 1, std::vector<int>{28705}, kNone,
                                         COHSwitch("--library_module"), 0, 0);
// IncludePathsBehavior and StdIncludeCheckBehavior name this option although it is constructed
// last; they read it in DeriveValue, not in their constructors.
COHConf::Edit CCIncludePaths("CCIncludePaths", 1, {28720, 28721}, COHSwitch("-I", ""), "$TOOLKIT_DIR$\\INC\\",
                             "$TOOLKIT_DIR$\\INC\\", new util::pathLinesBehavior);

}  // namespace sam8
