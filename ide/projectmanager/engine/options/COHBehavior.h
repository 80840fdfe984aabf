#pragma once
#include <functional>
#include <string>

#include "ide/projectmanager/engine/options/COHSwitch.h"
#include "ide/projectmanager/engine/options/COHValues.h"

class COHOptionMediator;

namespace COHConf {

// What an option does beyond holding its value: whether it takes part in the current settings,
// whether a typed value is acceptable, its command-line arguments, and values computed from
// other options. One behaviour per descriptor; most options use their kind's default.
template <typename T>
class behavior {
public:
    virtual ~behavior() = default;
    virtual bool IsEnabled(COHOptionMediator& context) const { return true; }
    virtual bool Validate(const T& value, COHOptionMediator& context, std::string& message) const { return true; }
    // `switches` is the descriptor's switch record(s), or the selected item's switch.
    virtual void AppendArgs(const T& value, const COHSwitch* switches, COHArgList& args,
                            COHOptionMediator& context) const = 0;
    // True when the value was changed.
    virtual bool UpdateValue(T& value, COHOptionMediator& context) const { return false; }
    // True when the behaviour set the value itself on a reset to the default.
    virtual bool DeriveValue(T& value, COHOptionMediator& context) const { return false; }
};

// The default behaviours of the kinds.
class CheckDefaultBehavior : public behavior<uint8_t> {
public:
    void AppendArgs(const uint8_t& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator&) const override
    {
        if (switches != nullptr)
            switches[value ? 1 : 0].AppendArgs(args, "");
    }
};

class RadioDefaultBehavior : public behavior<MultiState<uint8_t>> {
public:
    void AppendArgs(const MultiState<uint8_t>& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator&) const override
    {
        if (switches != nullptr)
            switches[value.current].AppendArgs(args, "");
    }
};

class EditDefaultBehavior : public behavior<std::string> {
public:
    void AppendArgs(const std::string& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator&) const override
    {
        if (switches != nullptr)
            switches->AppendArgs(args, value);
    }
};

class ListDefaultBehavior : public behavior<MultiState<unsigned int>> {
public:
    void AppendArgs(const MultiState<unsigned int>&, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator&) const override
    {
        if (switches != nullptr)
            switches->AppendArgs(args, "");
    }
};

// Called once per item, with the switch for the item's effective state.
class CheckListDefaultBehavior : public behavior<MultiCheckState<unsigned int>> {
public:
    void AppendArgs(const MultiCheckState<unsigned int>&, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator&) const override
    {
        if (switches != nullptr)
            switches->AppendArgs(args, "");
    }
};

class EditMenuDefaultBehavior : public behavior<std::string> {
public:
    void AppendArgs(const std::string&, const COHSwitch*, COHArgList&, COHOptionMediator&) const override {}
};

class DynListDefaultBehavior : public behavior<DynListState> {
public:
    void AppendArgs(const DynListState&, const COHSwitch*, COHArgList&, COHOptionMediator&) const override {}
};

}  // namespace COHConf
