#pragma once
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/CGuByteStream.h"
#include "ide/projectmanager/engine/options/COHOption.h"
#include "ide/projectmanager/engine/options/COHOptionDescriptorBase.h"
#include "ide/projectmanager/engine/options/COHOptionMediator.h"

// The option kinds: for each a descriptor class and an option class over one value type.
//   Edit, EditRO   text                      one switch, the text as its parameter
//   Check          byte 0 or 1               switches [unchecked, checked]
//   Radio          MultiState<byte>          one switch per state
//   List           MultiState<unsigned>      the selected item's switch
//   CheckList      MultiCheckState<unsigned> per item, the switch of its effective state
//   DynList        DynListState              the selected entry's own arguments

// The common work of an option of one kind: the descriptor, the value, defaults, update,
// reset, arguments and the byte-stream frame. The kind supplies its value's forms.
template <typename Descriptor, typename Value>
class COHOptionBase3 : public COHOption {
public:
    explicit COHOptionBase3(const Descriptor& descriptor, bool debug)
        : descriptor_(&descriptor), value_(descriptor.Default(debug))
    {
    }

    const COHOptionDescriptor* GetDescriptor() const override { return descriptor_; }
    const Descriptor& Desc() const { return *descriptor_; }
    Value& ValueRef() { return value_; }
    const Value& ValueRef() const { return value_; }

    void SetDefault(bool debug) override { value_ = descriptor_->Default(debug); }

    bool Update(COHOptionMediator& set) override
    {
        bool changed = descriptor_->Behavior().UpdateValue(value_, set);
        changed = KindUpdate() || changed;
        if (changed)
            set.Notify(this);
        return changed;
    }

    void Reset(COHOptionMediator& set, bool debug) override
    {
        if (descriptor_->Behavior().DeriveValue(value_, set))
            set.Notify(this);
        else
            SetDefault(debug);
    }

    int AppendArgs(COHArgList& args, COHOptionMediator& set) const override
    {
        if (!descriptor_->Behavior().IsEnabled(set))
            return 0;
        size_t before = args.size();
        KindAppendArgs(args, set);
        return static_cast<int>(args.size() - before);
    }

    int CopyValueTo(COHOption& other) const override
    {
        auto* target = SameKind(other);
        if (target == nullptr || KindCopyEqual(target->value_))
            return 0;
        target->value_ = value_;
        return 1;
    }

    bool IsEqual(const COHOption& other) const override
    {
        auto* same = SameKind(const_cast<COHOption&>(other));
        return same != nullptr && KindEqual(same->value_);
    }

    void StoreValue(CGuByteStream& stream) const override;
    void Load(CGuByteStream& stream, bool debug) override;

protected:
    virtual bool KindUpdate() { return false; }
    virtual void KindAppendArgs(COHArgList& args, COHOptionMediator& set) const
    {
        descriptor_->Behavior().AppendArgs(value_, descriptor_->Switches(), args, set);
    }
    virtual bool KindEqual(const Value& other) const { return value_ == other; }
    virtual bool KindCopyEqual(const Value& other) const { return value_ == other; }
    virtual void WriteValue(CGuByteStream& stream) const = 0;
    virtual void ReadValue(CGuByteStream& stream, bool debug) = 0;

    const Descriptor* descriptor_;
    Value value_;

private:
    COHOptionBase3* SameKind(COHOption& other) const
    {
        return typeid(other) == typeid(*this) ? static_cast<COHOptionBase3*>(&other) : nullptr;
    }
};

// ---- Edit and EditRO -----------------------------------------------------------------------

class COHEditDescriptor : public COHOptionDescriptorBase3<std::string> {
public:
    COHEditDescriptor(std::string name, int version, std::vector<int> controls, const COHSwitch& theSwitch,
                      std::string release, std::string debug, COHConf::behavior<std::string>* behavior)
        : COHOptionDescriptorBase3(std::move(name), version, std::move(controls), {theSwitch}, std::move(release),
                                   std::move(debug), behavior)
    {
    }
    COHOption* NewOption(bool debug) const override;
    // The text becomes the prefix followed by the default, with nothing between them.
    void SetDefaultWithPrefix(bool debug, const std::string& prefix, COHOption& option) const;
    void GetOptionText(const COHOption& option, std::string& text) const;
};

class COHEditOption : public COHOptionBase3<COHEditDescriptor, std::string> {
public:
    using COHOptionBase3::COHOptionBase3;
    COHOption* Clone() const override { return new COHEditOption(*this); }
    void ReadState(PxXmlNode node) override;
    void WriteState(PxXmlNode node) const override;
    bool GetText(std::string& text) const override;

protected:
    void WriteValue(CGuByteStream& stream) const override;
    void ReadValue(CGuByteStream& stream, bool debug) override;
};

// A text "key<TAB>display"; the dialog shows the display part.
class COHEditRODescriptor : public COHEditDescriptor {
public:
    using COHEditDescriptor::COHEditDescriptor;
    COHOption* NewOption(bool debug) const override;
};

class COHEditROOption : public COHEditOption {
public:
    using COHEditOption::COHEditOption;
    COHOption* Clone() const override { return new COHEditROOption(*this); }
};

// ---- Check ---------------------------------------------------------------------------------

class COHCheckDescriptor : public COHOptionDescriptorBase3<uint8_t> {
public:
    COHCheckDescriptor(std::string name, int version, std::vector<int> controls, const COHSwitch& off,
                       const COHSwitch& on, uint8_t release, uint8_t debug, COHConf::behavior<uint8_t>* behavior)
        : COHOptionDescriptorBase3(std::move(name), version, std::move(controls), {off, on}, release, debug, behavior)
    {
    }
    COHOption* NewOption(bool debug) const override;
};

class COHCheckOption : public COHOptionBase3<COHCheckDescriptor, uint8_t> {
public:
    using COHOptionBase3::COHOptionBase3;
    COHOption* Clone() const override { return new COHCheckOption(*this); }
    void ReadState(PxXmlNode node) override;
    void WriteState(PxXmlNode node) const override;
    bool GetText(std::string& text) const override;

protected:
    void WriteValue(CGuByteStream& stream) const override;
    void ReadValue(CGuByteStream& stream, bool debug) override;
};

// ---- Radio ---------------------------------------------------------------------------------

class COHRadioDescriptor : public COHOptionDescriptorBase3<COHConf::MultiState<uint8_t>> {
public:
    COHRadioDescriptor(std::string name, int version, int stateCount, std::vector<int> controls,
                       std::vector<COHSwitch> switches, uint8_t release, uint8_t debug,
                       COHConf::behavior<COHConf::MultiState<uint8_t>>* behavior,
                       std::vector<std::string> texts = {});
    COHOption* NewOption(bool debug) const override;
    int StateCount() const { return stateCount_; }
    // The texts of the buttons, where the declaration gives them.
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    int stateCount_;
    std::vector<std::string> texts_;
};

class COHRadioOption : public COHOptionBase3<COHRadioDescriptor, COHConf::MultiState<uint8_t>> {
public:
    using COHOptionBase3::COHOptionBase3;
    COHOption* Clone() const override { return new COHRadioOption(*this); }
    void ReadState(PxXmlNode node) override;
    void WriteState(PxXmlNode node) const override;
    bool GetText(std::string& text) const override;

protected:
    bool KindUpdate() override;
    bool KindEqual(const COHConf::MultiState<uint8_t>& other) const override { return value_.current == other.current; }
    void WriteValue(CGuByteStream& stream) const override;
    void ReadValue(CGuByteStream& stream, bool debug) override;
};

// ---- Items of the list kinds ---------------------------------------------------------------

// In which item-set versions an item is present. From one number n: present from version n on
// (n clear bits, the general flag set). From (first, size): present in versions 0 to `first`
// only (bits 0 to `first` of `size` set, the general flag clear).
struct COHItemAvailability {
    bool present = true;
    std::vector<bool> bits;
    int number = 0;

    COHItemAvailability(int introduced = 0) : present(true), bits(size_t(std::max(introduced, 0)), false), number(introduced) {}
    COHItemAvailability(int first, int size);

    bool PresentIn(unsigned version) const
    {
        return version < bits.size() ? bool(bits[version]) : present;
    }
};

struct COHListItem {
    std::string label;
    int resourceId = 0;
    COHSwitch itemSwitch;
    int value = 0;
    std::string text2;
    COHItemAvailability availability;
};

struct COHCheckListItem {
    std::string label;
    int resourceId = 0;
    COHSwitch onSwitch;   // when the item counts as checked
    COHSwitch offSwitch;  // when it counts as unchecked
    uint8_t releaseDefault = 0;
    uint8_t debugDefault = 0;
    int value = 0;
    COHItemAvailability availability;
};

// The item-set versions of a list descriptor: the newest version its items know, and the one
// its settings were last read with.
class COHItemSetVersions {
public:
    template <typename Item>
    static unsigned CurrentVersion(const std::vector<Item>& items)
    {
        unsigned version = 0;
        for (const Item& item : items)
            version = std::max(version, unsigned(item.availability.bits.size()));
        return version;
    }
};

// ---- List ----------------------------------------------------------------------------------

class COHListDescriptor : public COHOptionDescriptorBase3<COHConf::MultiState<unsigned int>> {
public:
    // The defaults name items by their value (-1: position 0).
    COHListDescriptor(std::string name, int version, std::vector<int> controls, std::vector<COHListItem> items,
                      int releaseValue, int debugValue, COHConf::behavior<COHConf::MultiState<unsigned int>>* behavior);
    COHOption* NewOption(bool debug) const override;

    const std::vector<COHListItem>& Items() const { return items_; }
    // The label of an item (loaded from the resources the first time when given by id).
    std::string ItemLabel(size_t index) const;
    int ItemValue(size_t index) const { return index < items_.size() ? items_[index].value : -1; }
    // The position of the item with that value, or -1.
    int PositionOfValue(int value) const;
    unsigned CurrentVersion() const { return currentVersion_; }
    unsigned StoredVersion() const { return storedVersion_; }

    void WriteInfo(CGuByteStream& stream) const override;
    void WriteInfoXml(PxXmlNode node) const override;
    void ReadInfo(CGuByteStream& stream, bool loading) override;
    void ReadInfoXml(PxXmlNode node) override;

    // The position of a selection saved under the stored item set, in the current one.
    unsigned Remap(unsigned current) const;

private:
    mutable std::vector<COHListItem> items_;
    std::vector<int> positionOfValue_;
    unsigned currentVersion_ = 0;
    unsigned storedVersion_ = 0;
};

class COHListOption : public COHOptionBase3<COHListDescriptor, COHConf::MultiState<unsigned int>> {
public:
    using COHOptionBase3::COHOptionBase3;
    COHOption* Clone() const override { return new COHListOption(*this); }
    void ReadState(PxXmlNode node) override;
    void WriteState(PxXmlNode node) const override;
    bool GetText(std::string& text) const override;

protected:
    bool KindUpdate() override;
    void KindAppendArgs(COHArgList& args, COHOptionMediator& set) const override;
    bool KindEqual(const COHConf::MultiState<unsigned int>& other) const override { return value_.current == other.current; }
    void WriteValue(CGuByteStream& stream) const override;
    void ReadValue(CGuByteStream& stream, bool debug) override;
};

// ---- CheckList -----------------------------------------------------------------------------

class COHCheckListDescriptor : public COHOptionDescriptorBase3<COHConf::MultiCheckState<unsigned int>> {
public:
    COHCheckListDescriptor(std::string name, int version, std::vector<int> controls,
                           std::vector<COHCheckListItem> items,
                           COHConf::behavior<COHConf::MultiCheckState<unsigned int>>* behavior);
    COHOption* NewOption(bool debug) const override;

    const std::vector<COHCheckListItem>& Items() const { return items_; }
    std::string ItemLabel(size_t index) const;
    // The value of the n-th item present in the current set, or -1.
    int PresentItemValue(size_t n) const;
    unsigned CurrentVersion() const { return currentVersion_; }
    unsigned StoredVersion() const { return storedVersion_; }

    void WriteInfo(CGuByteStream& stream) const override;
    void WriteInfoXml(PxXmlNode node) const override;
    void ReadInfo(CGuByteStream& stream, bool loading) override;
    void ReadInfoXml(PxXmlNode node) override;

    // Fits a state saved under the stored item set to the current one.
    void Remap(COHConf::MultiCheckState<unsigned int>& state, bool debug) const;
    // The present items of the current set, in order.
    std::vector<const COHCheckListItem*> PresentItems() const;

private:
    void SetStoredVersion(unsigned version);

    mutable std::vector<COHCheckListItem> items_;
    unsigned currentVersion_ = 0;
    unsigned storedVersion_ = 0;
};

class COHCheckListOption : public COHOptionBase3<COHCheckListDescriptor, COHConf::MultiCheckState<unsigned int>> {
public:
    using COHOptionBase3::COHOptionBase3;
    COHOption* Clone() const override { return new COHCheckListOption(*this); }
    void ReadState(PxXmlNode node) override;
    void WriteState(PxXmlNode node) const override;
    void ReadStateForVariant(PxXmlNode node, bool debug) override;
    bool GetText(std::string& text) const override;

protected:
    void KindAppendArgs(COHArgList& args, COHOptionMediator& set) const override;
    bool KindEqual(const COHConf::MultiCheckState<unsigned int>& other) const override
    {
        return value_.checked == other.checked;
    }
    bool KindCopyEqual(const COHConf::MultiCheckState<unsigned int>& other) const override
    {
        return value_.checked == other.checked && value_.available == other.available;
    }
    void WriteValue(CGuByteStream& stream) const override;
    void ReadValue(CGuByteStream& stream, bool debug) override;
};

// ---- DynList -------------------------------------------------------------------------------

struct COHDynListEntry {
    std::string name;
    std::vector<std::string> args;  // appended unchanged when the entry is selected
    std::string value;
};

class COHDynListDescriptor : public COHOptionDescriptorBase3<COHConf::DynListState> {
public:
    COHDynListDescriptor(std::string name, int version, std::vector<int> controls, std::vector<COHDynListEntry> entries,
                         std::string release, std::string debug, COHConf::behavior<COHConf::DynListState>* behavior)
        : COHOptionDescriptorBase3(std::move(name), version, std::move(controls), {}, COHConf::DynListState(release),
                                   COHConf::DynListState(debug), behavior),
          entries_(std::move(entries)), hasItemList_(!entries_.empty())
    {
    }
    COHOption* NewOption(bool debug) const override;
    const std::vector<COHDynListEntry>& Entries() const { return entries_; }
    // Whether a list was declared or installed; a list built at run time is installed once,
    // even when it is empty.
    bool HasItemList() const { return hasItemList_; }
    void SetEntries(std::vector<COHDynListEntry> entries)
    {
        entries_ = std::move(entries);
        hasItemList_ = true;
    }
    void GetOptionText(const COHOption& option, std::string& text) const;

private:
    std::vector<COHDynListEntry> entries_;
    bool hasItemList_;
};

class COHDynListOption : public COHOptionBase3<COHDynListDescriptor, COHConf::DynListState> {
public:
    using COHOptionBase3::COHOptionBase3;
    COHOption* Clone() const override { return new COHDynListOption(*this); }
    void ReadState(PxXmlNode node) override;
    void WriteState(PxXmlNode node) const override;
    bool GetText(std::string& text) const override;

protected:
    void KindAppendArgs(COHArgList& args, COHOptionMediator& set) const override;
    void WriteValue(CGuByteStream&) const override {}
    void ReadValue(CGuByteStream&, bool) override {}
};

// The byte-stream frame of every kind: the format byte 1, then the kind's value.
template <typename Descriptor, typename Value>
void COHOptionBase3<Descriptor, Value>::StoreValue(CGuByteStream& stream) const
{
    stream.WriteUChar(1);
    WriteValue(stream);
}

template <typename Descriptor, typename Value>
void COHOptionBase3<Descriptor, Value>::Load(CGuByteStream& stream, bool debug)
{
    if (stream.ReadUChar() != 1)
        ThrowMessageException("Read option: cannot read versions other than 1");
    ReadValue(stream, debug);
}
