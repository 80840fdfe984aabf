/*
 * Binds each kind of option to its descriptor class, its option class and the C++ type of its
 * value. A concrete declarator's constructor creates the descriptor and hands it to DHolder, which
 * owns it from then on. The value itself lives in an option context: ValueRef finds the context's
 * option through the descriptor's address and returns a reference into that option. One declarator
 * therefore serves many contexts, and no option value is stored in it. The kinds differ in the
 * constructor arguments they pass on and in the default behaviour that OrDefault creates for them.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/options/COHOptionKinds.h"

// The declarators of the option table: static objects of a descriptor library, one per
// option, that build the option's descriptor when the library is loaded (and delete it when it
// is unloaded), and later give typed access to the option's value in an option context. A null
// behaviour gives the kind's default behaviour.
namespace COHConf {

template <typename DescriptorClass, typename OptionClass, typename Value>
class DHolder {
public:
    // Copying is ruled out because the descriptor's address identifies the option: a second holder
    // would need either a second owner of the same descriptor or a new descriptor that contexts do
    // not know.
    DHolder(const DHolder&) = delete;
    DHolder& operator=(const DHolder&) = delete;
    virtual ~DHolder() = default;

    // The value of the declared option in the context; "Unknown option: <name>" when the
    // context does not hold it.
    Value& ValueRef(COHOptionMediator& context) const
    {
        // The cast gives null both when GetOption returns null and when the option found is of
        // another class, so both cases end in the same exception. Callers that can do without the
        // option have to catch it.
        auto* option = dynamic_cast<OptionClass*>(context.GetOption(descriptor_.get()));
        if (option == nullptr)
            ThrowMessageException("Unknown option: " + descriptor_->GetName());
        return option->ValueRef();
    }
    bool IsEnabled(COHOptionMediator& context) const { return descriptor_->Behavior().IsEnabled(context); }

    // The pointer stays owned by this holder, so whoever registers it must not delete it and must
    // not use it after the declarator is gone.
    COHOptionDescriptor* Descriptor() const { return descriptor_.get(); }
    const DescriptorClass& Desc() const { return *descriptor_; }

protected:
    // Takes ownership of a descriptor allocated with new. It must not be null, since the accessors
    // dereference it without a test.
    explicit DHolder(DescriptorClass* descriptor) : descriptor_(descriptor) {}

private:
    std::unique_ptr<DescriptorClass> descriptor_;
};

// Default comes first so that a caller can name it alone, as in OrDefault<defaultBehavior>(how),
// while Value is deduced from the argument. Default needs a constructor without arguments and must
// derive from behavior<Value>.
template <typename Default, typename Value>
behavior<Value>* OrDefault(behavior<Value>* given)
{
    return given != nullptr ? given : new Default();
}

class Edit : public DHolder<COHEditDescriptor, COHEditOption, std::string> {
public:
    using defaultBehavior = EditDefaultBehavior;
    Edit(const char* name, int version, std::vector<int> controls, const COHSwitch& theSwitch, const char* release,
         const char* debug, behavior<std::string>* how = nullptr)
        : DHolder(new COHEditDescriptor(name, version, std::move(controls), theSwitch, release, debug,
                                        OrDefault<defaultBehavior>(how)))
    {
    }
};

// Takes the same arguments, value type and default behaviour as Edit; the descriptor and option
// classes are what set it apart.
class EditRO : public DHolder<COHEditRODescriptor, COHEditROOption, std::string> {
public:
    using defaultBehavior = EditDefaultBehavior;
    EditRO(const char* name, int version, std::vector<int> controls, const COHSwitch& theSwitch, const char* release,
           const char* debug, behavior<std::string>* how = nullptr)
        : DHolder(new COHEditRODescriptor(name, version, std::move(controls), theSwitch, release, debug,
                                          OrDefault<defaultBehavior>(how)))
    {
    }
};

class Check : public DHolder<COHCheckDescriptor, COHCheckOption, uint8_t> {
public:
    using defaultBehavior = CheckDefaultBehavior;
    // Without an off switch, an unchecked box emits nothing.
    Check(const char* name, int version, int control, const COHSwitch& on, uint8_t both, behavior<uint8_t>* how = nullptr)
        : Check(name, version, std::vector<int>{control}, COHSwitch(), on, both, both, how)
    {
    }
    // The behaviour has no default argument here, so a call with six arguments can only mean the
    // constructor above, where the sixth is the behaviour. Separate release and debug values
    // without an off switch need all seven, with nullptr for the default behaviour.
    Check(const char* name, int version, int control, const COHSwitch& on, uint8_t release, uint8_t debug,
          behavior<uint8_t>* how)
        : Check(name, version, std::vector<int>{control}, COHSwitch(), on, release, debug, how)
    {
    }
    Check(const char* name, int version, int control, const COHSwitch& off, const COHSwitch& on, uint8_t release,
          uint8_t debug, behavior<uint8_t>* how = nullptr)
        : Check(name, version, std::vector<int>{control}, off, on, release, debug, how)
    {
    }
    // The other constructors delegate to this one, which alone builds the descriptor and replaces
    // a null behaviour. They wrap their single control in a vector, which also steers overload
    // resolution here.
    Check(const char* name, int version, std::vector<int> controls, const COHSwitch& off, const COHSwitch& on,
          uint8_t release, uint8_t debug, behavior<uint8_t>* how = nullptr)
        : DHolder(new COHCheckDescriptor(name, version, std::move(controls), off, on, release, debug,
                                         OrDefault<defaultBehavior>(how)))
    {
    }
};

class Radio : public DHolder<COHRadioDescriptor, COHRadioOption, MultiState<uint8_t>> {
public:
    using defaultBehavior = RadioDefaultBehavior;
    // The texts follow the behaviour, so a caller that supplies texts must also pass a behaviour,
    // nullptr for the default one.
    Radio(const char* name, int version, int states, std::vector<int> controls, std::vector<COHSwitch> switches,
          uint8_t release, uint8_t debug, behavior<MultiState<uint8_t>>* how = nullptr,
          std::vector<std::string> texts = {})
        : DHolder(new COHRadioDescriptor(name, version, states, std::move(controls), std::move(switches), release,
                                         debug, OrDefault<defaultBehavior>(how), std::move(texts)))
    {
    }
};

class List : public DHolder<COHListDescriptor, COHListOption, MultiState<unsigned int>> {
public:
    using defaultBehavior = ListDefaultBehavior;
    // The defaults name items by their value; -1 selects the first position.
    List(const char* name, int version, std::vector<int> controls, std::vector<COHListItem> items, int releaseValue,
         int debugValue, behavior<MultiState<unsigned int>>* how = nullptr)
        : DHolder(new COHListDescriptor(name, version, std::move(controls), std::move(items), releaseValue, debugValue,
                                        OrDefault<defaultBehavior>(how)))
    {
    }
    // The value of the item at a position, which behaviours use for the selection.
    int ItemValue(size_t index) const { return Desc().ItemValue(index); }
};

class CheckList : public DHolder<COHCheckListDescriptor, COHCheckListOption, MultiCheckState<unsigned int>> {
public:
    using defaultBehavior = CheckListDefaultBehavior;
    CheckList(const char* name, int version, std::vector<int> controls, std::vector<COHCheckListItem> items,
              behavior<MultiCheckState<unsigned int>>* how = nullptr)
        : DHolder(new COHCheckListDescriptor(name, version, std::move(controls), std::move(items),
                                             OrDefault<defaultBehavior>(how)))
    {
    }
};

class DynList : public DHolder<COHDynListDescriptor, COHDynListOption, DynListState> {
public:
    using defaultBehavior = DynListDefaultBehavior;
    DynList(const char* name, int version, std::vector<int> controls, std::vector<COHDynListEntry> entries,
            const char* release, const char* debug, behavior<DynListState>* how = nullptr)
        : DHolder(new COHDynListDescriptor(name, version, std::move(controls), std::move(entries), release, debug,
                                           OrDefault<defaultBehavior>(how)))
    {
    }
    void SetEntries(std::vector<COHDynListEntry> entries)
    {
        // Casting const away is well defined because the constructor allocated the descriptor as a
        // non-const object; Desc() merely adds const. The entries belong to the descriptor, so the
        // change is not limited to one context.
        const_cast<COHDynListDescriptor&>(Desc()).SetEntries(std::move(entries));
    }
};

}  // namespace COHConf
