/*
 * Defines the MISRA options and turns their values into tool arguments. The declarators are static
 * objects whose behaviours decide when an option is enabled, what it inherits from an earlier
 * project and which arguments it adds. The behaviours read other options through the same context,
 * with ActiveEdition deciding which rule list counts. For arguments, a behaviour picks the
 * compiler's or the project's list, AppendRuleArgument formats its marks, and the verbose switch
 * follows. Availability and the edition override are shared by all contexts, and RegisterEnable
 * must set the former before MISRA can be enabled.
 */
#include "ide/projectmanager/engine/options/COHMisraOptions.h"

#include <atomic>

#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/COHUtil.h"

namespace {

using CheckState = COHConf::MultiCheckState<unsigned int>;

// These two hold for the whole process, not for one project, and are atomic so that threads can
// read them while another sets them.
std::atomic<bool> gAvailable{false};
std::atomic<int> gEditionOverride{0};

// A box's value in the set; a box the set does not hold counts as unchecked.
bool Checked(const COHConf::Check& check, COHOptionMediator& context)
{
    // ValueRef throws for an option the context does not hold. Catching that here lets the
    // enabling rules query sets in which some MISRA options were not registered.
    try {
        return check.ValueRef(context) != 0;
    } catch (const CGiMessageException&) {
        return false;
    }
}

// Adds nothing when no rule is checked or the edition is neither 1 nor 2. Unlike Checked it lets
// the exception of ValueRef through, so the context must hold the list.
void AppendRuleArgument(int edition, const COHConf::MisraCheckList& list, COHArgList& args, COHOptionMediator& context)
{
    const std::vector<uint8_t>& checked = list.ValueRef(context).checked;
    std::optional<std::string> argument;
    if (edition == 1)
        argument = misra::Misra1998Argument(checked);
    else if (edition == 2)
        argument = misra::Misra2004Argument(checked);
    if (argument)
        args.push_back(*argument);
}

void AppendVerbose(COHArgList& args, COHOptionMediator& context)
{
    if (Checked(misra::GeneralMisraVerbose, context))
        args.push_back("--misrac_verbose");
}

// A rule list takes over the checks of the list an earlier project kept, when the list is
// one of MISRA C:1998 like that one.
bool DeriveFrom(const COHConf::MisraCheckList& earlier, const COHConf::MisraCheckList& list, CheckState& value,
                COHOptionMediator& context)
{
    constexpr size_t k1998Rules = 127;
    // The size of the table tells the editions apart: a MISRA C:2004 list has 141 items and is
    // refused, as its positions stand for different rules.
    if (list.Desc().Items().size() != k1998Rules)
        return false;
    std::vector<uint8_t> checked;
    try {
        checked = earlier.ValueRef(context).checked;
    } catch (const CGiMessageException&) {
        return false;
    }
    // Brings the earlier marks to one per rule; rules the earlier list did not cover become
    // unchecked. Until this point value is untouched, so a false return leaves it as it was.
    checked.resize(k1998Rules, 0);
    value = CheckState(k1998Rules);
    value.checked = checked;
    return true;
}

}  // namespace

namespace OGeneralMisra {

class behavior : public COHConf::Check::defaultBehavior {
public:
    bool IsEnabled(COHOptionMediator&) const override { return misra::Available(); }
};

class rbBehavior : public COHConf::MisraRadio::defaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return Checked(misra::GeneralEnableMisra, context); }
    bool DeriveValue(COHConf::MultiState<uint8_t>& value, COHOptionMediator& context) const override
    {
        // A project that had MISRA switched off has no edition to carry over, so nothing is
        // derived. Otherwise position 1 is chosen, which ActiveEdition reads as edition 1.
        if (!Checked(misra::GeneralEnableMisra, context))
            return false;
        value.current = 1;  // earlier projects checked MISRA C:1998
        return true;
    }
};

class clBehavior : public COHConf::MisraCheckList::defaultBehavior {
public:
    clBehavior(const COHConf::MisraCheckList& list, int edition) : list_(list), edition_(edition) {}
    bool IsEnabled(COHOptionMediator& context) const override
    {
        // ActiveEdition yields a single number, so at most one of the project's two rule lists is
        // enabled at a time, and neither when it yields 0.
        return Checked(misra::GeneralEnableMisra, context) && misra::ActiveEdition(context) == edition_;
    }
    bool DeriveValue(CheckState& value, COHOptionMediator& context) const override
    {
        // For the MISRA C:2004 list this always ends in false, because DeriveFrom accepts lists of
        // 127 items only.
        return Checked(misra::GeneralEnableMisra, context) &&
               DeriveFrom(misra::GeneralMisraRules, list_, value, context);
    }

private:
    const COHConf::MisraCheckList& list_;
    int edition_;
};

}  // namespace OGeneralMisra

namespace OCompilerMisra {

// Enabled while MISRA C is available and switched on for the project.
bool MisraOn(COHOptionMediator& context)
{
    return misra::GeneralEnableMisra.IsEnabled(context) && Checked(misra::GeneralEnableMisra, context);
}

class behavior : public COHConf::Check::defaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return MisraOn(context); }
    // The check's own value and switch are ignored: the arguments are put together from the rule
    // lists. An unchecked override therefore still produces an argument, taken from the project's
    // list.
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        const int edition = misra::ActiveEdition(context);
        // Decides between the compiler's own list and the project's. A context without the
        // override option counts as not overriding.
        const bool own = Checked(misra::CompilerMisraOverride, context);
        if (edition == 2)
            AppendRuleArgument(2, own ? misra::CompilerMisraRules04 : misra::GeneralMisraRules04, args, context);
        else if (edition == 1)
            AppendRuleArgument(1, own ? misra::CompilerMisraRules98 : misra::GeneralMisraRules98, args, context);
        // Does not depend on the rule argument: the verbose switch is added even when no rule is
        // checked or no edition is active.
        AppendVerbose(args, context);
    }
};

class clBehavior : public COHConf::MisraCheckList::defaultBehavior {
public:
    clBehavior(const COHConf::MisraCheckList& list, int edition) : list_(list), edition_(edition) {}
    bool IsEnabled(COHOptionMediator& context) const override
    {
        // The override must be both usable and checked. Its IsEnabled goes through MisraOn, so
        // making MISRA unavailable or switching it off disables the compiler's lists too.
        return misra::CompilerMisraOverride.IsEnabled(context) && Checked(misra::CompilerMisraOverride, context) &&
               misra::ActiveEdition(context) == edition_;
    }
    bool DeriveValue(CheckState& value, COHOptionMediator& context) const override
    {
        return Checked(misra::GeneralEnableMisra, context) && Checked(misra::CompilerMisraOverride, context) &&
               DeriveFrom(misra::CompilerMisraRules, list_, value, context);
    }

private:
    const COHConf::MisraCheckList& list_;
    int edition_;
};

}  // namespace OCompilerMisra

namespace OJoinexMisra {

class behavior : public COHConf::Check::defaultBehavior {
public:
    bool IsEnabled(COHOptionMediator& context) const override { return OCompilerMisra::MisraOn(context); }
    // The override for the compiler has no effect here: the rules are taken from the project's
    // list whatever CompilerMisraOverride says.
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override
    {
        const int edition = misra::ActiveEdition(context);
        if (edition == 2)
            AppendRuleArgument(2, misra::GeneralMisraRules04, args, context);
        else if (edition == 1)
            AppendRuleArgument(1, misra::GeneralMisraRules98, args, context);
        AppendVerbose(args, context);
    }
};

}  // namespace OJoinexMisra

namespace misra {

namespace {
// Must stay above the declarators that take it, as static objects of one source file are
// initialised in the order of their definitions. The checks have no switch because their
// behaviours supply the arguments.
const COHSwitch kNone;
}  // namespace

// The two earlier lists have no controls, so OnButton returns false for them. They serve
// DeriveFrom as the source of marks.
COHConf::MisraCheckList GeneralMisraRules("GeneralMisraRules", 1, {}, 1);
COHConf::MisraCheckList CompilerMisraRules("CompilerMisraRules", 1, {}, 1);
COHConf::Check GeneralEnableMisra("GeneralEnableMisra", 0, 30001, kNone, uint8_t(0), new OGeneralMisra::behavior);
COHConf::Check GeneralMisraVerbose("GeneralMisraVerbose", 0, 30002, kNone, uint8_t(0),
                                   new util::ifCheckedAndValid<COHConf::Check>(GeneralEnableMisra));
COHConf::MisraRadio GeneralMisraVer("GeneralMisraVer", 0, 2, {30003, 30004}, 0, 0, new OGeneralMisra::rbBehavior);
// The behaviour receives a reference to the list that is still being constructed. That works
// because clBehavior merely binds it in its constructor and uses it on later calls.
COHConf::MisraCheckList GeneralMisraRules04("GeneralMisraRules04", 0, {30015, 30011, 30012, 30013, 30014}, 2,
                                            new OGeneralMisra::clBehavior(GeneralMisraRules04, 2));
COHConf::MisraCheckList GeneralMisraRules98("GeneralMisraRules98", 0, {30010, 30006, 30007, 30008, 30009, 30016}, 1,
                                            new OGeneralMisra::clBehavior(GeneralMisraRules98, 1));
COHConf::Check CompilerMisraOverride("CompilerMisraOverride", 1, 30017, kNone, uint8_t(0), new OCompilerMisra::behavior);
COHConf::MisraCheckList CompilerMisraRules04("CompilerMisraRules04", 1, {30032, 30027, 30028, 30029, 30030, 30031}, 2,
                                             new OCompilerMisra::clBehavior(CompilerMisraRules04, 2));
COHConf::MisraCheckList CompilerMisraRules98("CompilerMisraRules98", 1,
                                             {30026, 30021, 30022, 30023, 30024, 30025, 30033}, 1,
                                             new OCompilerMisra::clBehavior(CompilerMisraRules98, 1));
COHConf::Check JoinexMisraHandler("JoinexMisraHandler", 0, 0, kNone, uint8_t(0), new OJoinexMisra::behavior);

bool Available() { return gAvailable.load(); }
int EditionOverride() { return gEditionOverride.load(); }
void SetEditionOverride(int edition) { gEditionOverride.store(edition); }

int ActiveEdition(COHOptionMediator& context)
{
    // Any value other than 0 wins over the project's choice, and the context is then not consulted
    // at all.
    if (int edition = EditionOverride())
        return edition;
    unsigned current = ~0u;
    try {
        current = GeneralMisraVer.ValueRef(context).current;
    } catch (const CGiMessageException&) {
        return 0;
    }
    // The button positions run against the edition numbers: position 0 is edition 2 and position 1
    // is edition 1. Any other position gives 0, for which no rule argument is written.
    return current == 0 ? 2 : current == 1 ? 1 : 0;
}

void RegisterEnable(COHSettingsDescriptor& descriptor, bool available)
{
    descriptor.AddOption(GeneralEnableMisra.Descriptor());
    descriptor.AddOption(GeneralMisraVerbose.Descriptor());
    gAvailable.store(available);
}

void Register(COHSettingsDescriptor& descriptor, COHOptionDescriptor* option) { descriptor.AddOption(option); }

void RemoveLegacyList(COHSettingsDescriptor& descriptor, const COHConf::MisraCheckList& list)
{
    descriptor.RemoveOption(list.Descriptor());
}

bool OnButton(const COHConf::MisraCheckList& list, Button button, COHOptionMediator& context)
{
    // A button's enum value is its index among the controls. GeneralMisraRules04 has five
    // controls, so Restore, which is 5, falls outside and returns false.
    if (size_t(button) >= list.Desc().Controls().size())
        return false;
    const int edition = ActiveEdition(context);
    CheckState& value = list.ValueRef(context);
    // The change is made on a copy so that the old and new marks can be compared below, and the
    // set is notified only when the click altered something.
    CheckState copy = value;
    if (button == Button::Restore) {
        if (edition == 0)
            return false;
        copy.checked = (edition == 2 ? GeneralMisraRules04 : GeneralMisraRules98).ValueRef(context).checked;
    } else {
        std::span<const COHMisraRule> rules = MisraRules(edition);
        // Both sizes bound the loop, so a list of the other edition is never overrun, and with no
        // active edition the empty table leaves the marks alone. Category is 1 for a required rule
        // and 0 for an advisory one, so it serves directly as the mark.
        for (size_t i = 0; i < copy.Size() && i < rules.size(); ++i)
            copy.checked[i] = button == Button::None ? 0 : button == Button::All ? 1 : uint8_t(rules[i].category);
    }
    if (copy.checked != value.checked || copy.available != value.available) {
        // Value refers to the option inside the context, so the assignment must come before Notify
        // for listeners to see the new marks.
        value = std::move(copy);
        context.Notify(context.GetOption(list.Descriptor()));
    }
    return true;
}

}  // namespace misra
