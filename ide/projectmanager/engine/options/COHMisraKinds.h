#pragma once
#include "ide/projectmanager/engine/options/COHDeclarators.h"
#include "ide/projectmanager/engine/options/COHMisraRules.h"

// The two option kinds of the MISRA options: a radio group and a check list of rules that
// behave as their plain kinds; the check list's buttons (None, Required, All, Restore) act on
// the rules of the active edition (COHMisraOptions.h).

class COHMisraRadioOption : public COHRadioOption {
public:
    using COHRadioOption::COHRadioOption;
    COHOption* Clone() const override { return new COHMisraRadioOption(*this); }
};

class COHMisraRadioDescriptor : public COHRadioDescriptor {
public:
    using COHRadioDescriptor::COHRadioDescriptor;
    COHOption* NewOption(bool debug) const override { return new COHMisraRadioOption(*this, debug); }
};

class COHMisraCheckListOption : public COHCheckListOption {
public:
    using COHCheckListOption::COHCheckListOption;
    COHOption* Clone() const override { return new COHMisraCheckListOption(*this); }
};

class COHMisraCheckListDescriptor : public COHCheckListDescriptor {
public:
    using COHCheckListDescriptor::COHCheckListDescriptor;
    COHOption* NewOption(bool debug) const override { return new COHMisraCheckListOption(*this, debug); }
};

namespace COHConf {

class MisraRadio : public DHolder<COHMisraRadioDescriptor, COHRadioOption, MultiState<uint8_t>> {
public:
    using defaultBehavior = RadioDefaultBehavior;
    MisraRadio(const char* name, int version, int states, std::vector<int> controls, uint8_t release, uint8_t debug,
               behavior<MultiState<uint8_t>>* how = nullptr)
        : DHolder(new COHMisraRadioDescriptor(name, version, states, std::move(controls), {}, release, debug,
                                              OrDefault<defaultBehavior>(how)))
    {
    }
};

// The items are the rule table of an edition (1 MISRA C:1998, 2 MISRA C:2004).
class MisraCheckList : public DHolder<COHMisraCheckListDescriptor, COHCheckListOption, MultiCheckState<unsigned int>> {
public:
    using defaultBehavior = CheckListDefaultBehavior;
    MisraCheckList(const char* name, int version, std::vector<int> controls, int edition,
                   behavior<MultiCheckState<unsigned int>>* how = nullptr)
        : DHolder(new COHMisraCheckListDescriptor(name, version, std::move(controls), MisraItems(edition),
                                                  OrDefault<defaultBehavior>(how)))
    {
    }
};

}  // namespace COHConf
