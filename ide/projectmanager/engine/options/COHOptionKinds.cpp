/*
 * Implements the option kinds: descriptors make options of their own kind, and the option classes
 * supply the value forms that the shared base code calls for. List and check-list values are
 * positions, so their meaning depends on the item set they were saved under. Reading therefore has
 * an order: ReadInfo or ReadInfoXml first puts the saved set's version into the descriptor, then
 * Remap moves the positions to the current set. That version is shared by the options of one
 * descriptor, so reading another information block changes how later values are mapped.
 */
#include "ide/projectmanager/engine/options/COHOptionKinds.h"

#include <boost/format.hpp>

#include "common/resources/ResString.h"
#include "ide/projectmanager/engine/options/COHStateCodec.h"
#include "ide/projectmanager/engine/options/COHStrings.h"

namespace {

// A label given by resource id is loaded once and kept.
template <typename Item>
std::string Label(Item& item)
{
    if (item.resourceId != 0) {
        item.label = ResString(unsigned(item.resourceId));
        item.resourceId = 0;
    }
    return item.label;
}

}  // namespace

// Describes an item dropped after version `first`. With first 1 and size 2 the bits are 1, 1, so
// PresentIn(2) falls through to the clear flag and gives false. The length of bits also feeds
// CurrentVersion, so the removal itself counts as version 2.
COHItemAvailability::COHItemAvailability(int first, int size)
    : present(false), bits(size_t(std::max(size, 0)), false), number(first)
{
    for (int i = 0; i <= first && i < size; ++i)
        bits[size_t(i)] = true;
}

// ---- Edit ----------------------------------------------------------------------------------

COHOption* COHEditDescriptor::NewOption(bool debug) const { return new COHEditOption(*this, debug); }

// The result goes straight into the option's value without notifying a set: "lib" and a default of
// "out" give "libout". An option of another kind is left alone, while COHEditROOption passes the
// cast because it derives from COHEditOption.
void COHEditDescriptor::SetDefaultWithPrefix(bool debug, const std::string& prefix, COHOption& option) const
{
    if (auto* edit = dynamic_cast<COHEditOption*>(&option))
        edit->ValueRef() = prefix + Default(debug);
}

void COHEditDescriptor::GetOptionText(const COHOption& option, std::string& text) const
{
    if (auto* edit = dynamic_cast<const COHEditOption*>(&option))
        text = edit->ValueRef();
}

// The separate class matters although it adds no data: the base compares typeid before copying or
// comparing, so an EditRO option exchanges values only with its own kind.
COHOption* COHEditRODescriptor::NewOption(bool debug) const { return new COHEditROOption(*this, debug); }

void COHEditOption::ReadState(PxXmlNode node) { ReadMultiLineState(node, value_); }
void COHEditOption::WriteState(PxXmlNode node) const { WriteMultiLineState(node, value_); }

bool COHEditOption::GetText(std::string& text) const
{
    text = value_;
    return true;
}

void COHEditOption::WriteValue(CGuByteStream& stream) const { stream.WriteString(value_.c_str()); }
void COHEditOption::ReadValue(CGuByteStream& stream, bool) { value_ = ReadCString(stream); }

// ---- Check ---------------------------------------------------------------------------------

COHOption* COHCheckDescriptor::NewOption(bool debug) const { return new COHCheckOption(*this, debug); }

// The leading :: reaches the free functions; unqualified, the name would find this member and hide
// them.
void COHCheckOption::ReadState(PxXmlNode node) { ::ReadState(node, value_); }
void COHCheckOption::WriteState(PxXmlNode node) const { ::WriteState(node, value_); }

bool COHCheckOption::GetText(std::string& text) const
{
    text = value_ ? "On" : "Off";
    return true;
}

void COHCheckOption::WriteValue(CGuByteStream& stream) const { stream.WriteUChar(value_); }
void COHCheckOption::ReadValue(CGuByteStream& stream, bool) { value_ = stream.ReadUChar(); }

// ---- Radio ---------------------------------------------------------------------------------

COHRadioDescriptor::COHRadioDescriptor(std::string name, int version, int stateCount, std::vector<int> controls,
                                       std::vector<COHSwitch> switches, uint8_t release, uint8_t debug,
                                       COHConf::behavior<COHConf::MultiState<uint8_t>>* behavior,
                                       std::vector<std::string> texts)
    : COHOptionDescriptorBase3(std::move(name), version, std::move(controls), std::move(switches),
                               COHConf::MultiState<uint8_t>(release, size_t(stateCount)),
                               COHConf::MultiState<uint8_t>(debug, size_t(stateCount)), behavior),
      stateCount_(stateCount), texts_(std::move(texts))
{
}

COHOption* COHRadioDescriptor::NewOption(bool debug) const { return new COHRadioOption(*this, debug); }

void COHRadioOption::ReadState(PxXmlNode node) { ::ReadState(node, value_.current); }
void COHRadioOption::WriteState(PxXmlNode node) const { ::WriteState(node, value_.current); }

bool COHRadioOption::GetText(std::string& text) const
{
    const std::vector<std::string>& texts = Desc().Texts();
    text = value_.current < texts.size() ? texts[value_.current] : std::to_string(value_.current);
    return true;
}

// An unavailable selection moves to the first available state.
template <typename T>
static bool SelectAvailable(COHConf::MultiState<T>& state)
{
    // Also catches a position beyond the flags, such as one read from a file. With available 0, 1,
    // 1 and current 0 the selection becomes 1 and the result is true; when no state is available
    // the selection stays and the result is false.
    if (state.current < state.available.size() && state.available[state.current])
        return false;
    for (size_t i = 0; i < state.available.size(); ++i) {
        if (state.available[i]) {
            state.current = T(i);
            return true;
        }
    }
    return false;
}

bool COHRadioOption::KindUpdate() { return SelectAvailable(value_); }

void COHRadioOption::WriteValue(CGuByteStream& stream) const { stream.WriteUChar(value_.current); }
void COHRadioOption::ReadValue(CGuByteStream& stream, bool) { value_.current = stream.ReadUChar(); }

// ---- List ----------------------------------------------------------------------------------

COHListDescriptor::COHListDescriptor(std::string name, int version, std::vector<int> controls,
                                     std::vector<COHListItem> items, int releaseValue, int debugValue,
                                     COHConf::behavior<COHConf::MultiState<unsigned int>>* behavior)
    : COHOptionDescriptorBase3(std::move(name), version, std::move(controls), {}, {}, {}, behavior),
      items_(std::move(items))
{
    int largest = -1;
    for (const COHListItem& item : items_)
        largest = std::max(largest, item.value);
    // Item values index this table and gaps stay -1: values 5 and 3 give six slots, with 0 in slot
    // 5 and 1 in slot 3. Of items sharing a value the last one wins; negative values get no slot.
    positionOfValue_.assign(size_t(largest + 1), -1);
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].value >= 0)
            positionOfValue_[size_t(items_[i].value)] = int(i);
    }
    auto position = [&](int value) -> unsigned {
        // A default whose value matches no item falls back to position 0 without an error.
        int found = value == -1 ? 0 : PositionOfValue(value);
        return found < 0 ? 0u : unsigned(found);
    };
    SetDefaults(COHConf::MultiState<unsigned int>(position(releaseValue), items_.size()),
                COHConf::MultiState<unsigned int>(position(debugValue), items_.size()));
    currentVersion_ = COHItemSetVersions::CurrentVersion(items_);
}

COHOption* COHListDescriptor::NewOption(bool debug) const { return new COHListOption(*this, debug); }

std::string COHListDescriptor::ItemLabel(size_t index) const
{
    return index < items_.size() ? Label(items_[index]) : std::string();
}

int COHListDescriptor::PositionOfValue(int value) const
{
    return value >= 0 && size_t(value) < positionOfValue_.size() ? positionOfValue_[size_t(value)] : -1;
}

void COHListDescriptor::WriteInfo(CGuByteStream& stream) const
{
    stream.WriteUChar(1);
    stream.WriteUInt32(currentVersion_);
}

void COHListDescriptor::WriteInfoXml(PxXmlNode node) const { node.AddValue("version", (unsigned long)currentVersion_); }

void COHListDescriptor::ReadInfo(CGuByteStream& stream, bool loading)
{
    // The version follows the format byte, so the check must consume that byte first. When not
    // loading, nothing is read and the stored version becomes 0.
    CheckFormatVersion(stream, loading, 1);
    storedVersion_ = loading ? stream.ReadUInt32() : 0;
}

void COHListDescriptor::ReadInfoXml(PxXmlNode node)
{
    unsigned long version = 0;
    node.GetValue("version", version);
    // A newer item set is read on: the selection is mapped as far as the items allow.
    storedVersion_ = unsigned(version);
}

// Walks the items, counting those whose number is not above the stored version, until the saved
// position is reached. With numbers 0, 2, 0, stored version 1 and current version 2, saved
// position 1 skips the middle item and becomes 2. If the items run out first, the last one is
// chosen.
unsigned COHListDescriptor::Remap(unsigned current) const
{
    if (storedVersion_ == currentVersion_ || items_.empty())
        return current;
    // Widened before adding 1, so the largest unsigned value does not wrap to 0.
    long long count = (long long)current + 1;
    size_t walked = 0;
    for (const COHListItem& item : items_) {
        ++walked;
        if (item.availability.number <= int(storedVersion_) && --count == 0)
            break;
    }
    return unsigned(walked - 1);
}

void COHListOption::ReadState(PxXmlNode node)
{
    ::ReadState(node, value_.current);
    // Relies on the descriptor's ReadInfoXml having run for the same saved data; a version left
    // from other data could move the selection to a different item.
    value_.current = Desc().Remap(value_.current);
}

void COHListOption::WriteState(PxXmlNode node) const { ::WriteState(node, value_.current); }

// The item's state name, the key that other descriptors compare ("0" ... "4" for a list whose
// items have none), never the label, which a language file may translate.
bool COHListOption::GetText(std::string& text) const
{
    const std::vector<COHListItem>& items = Desc().Items();
    text = value_.current < items.size() ? items[value_.current].text2 : std::string();
    if (text.empty())
        text = std::to_string(value_.current);
    return true;
}

bool COHListOption::KindUpdate()
{
    bool changed = false;
    const std::vector<COHListItem>& items = Desc().Items();
    for (size_t i = 0; i < items.size() && i < value_.available.size(); ++i) {
        if (!items[i].availability.present && value_.available[i]) {
            value_.available[i] = 0;
            changed = true;
        }
    }
    // SelectAvailable stands first because || would otherwise skip it once a flag was cleared,
    // leaving a retired item selected.
    return SelectAvailable(value_) || changed;
}

void COHListOption::KindAppendArgs(COHArgList& args, COHOptionMediator& set) const
{
    const std::vector<COHListItem>& items = Desc().Items();
    // The switches of this kind lie in its items, so the base's Switches() would give null. A
    // position outside the items yields a null switch, and the behaviour is still called.
    const COHSwitch* itemSwitch = value_.current < items.size() ? &items[value_.current].itemSwitch : nullptr;
    Desc().Behavior().AppendArgs(value_, itemSwitch, args, set);
}

void COHListOption::WriteValue(CGuByteStream& stream) const { stream.WriteUInt32(value_.current); }

void COHListOption::ReadValue(CGuByteStream& stream, bool)
{
    value_.current = Desc().Remap(stream.ReadUInt32());
}

// ---- CheckList -----------------------------------------------------------------------------

COHCheckListDescriptor::COHCheckListDescriptor(std::string name, int version, std::vector<int> controls,
                                               std::vector<COHCheckListItem> items,
                                               COHConf::behavior<COHConf::MultiCheckState<unsigned int>>* behavior)
    : COHOptionDescriptorBase3(std::move(name), version, std::move(controls), {}, {}, {}, behavior),
      items_(std::move(items))
{
    // PresentItems filters by currentVersion_, so this must be set before the defaults are built.
    // Flags line up with the present items, not with items_: if the second of three items is
    // absent, flag 1 belongs to the third.
    currentVersion_ = COHItemSetVersions::CurrentVersion(items_);
    COHConf::MultiCheckState<unsigned int> release;
    COHConf::MultiCheckState<unsigned int> debug;
    for (const COHCheckListItem* item : PresentItems()) {
        release.Append(item->releaseDefault);
        debug.Append(item->debugDefault);
    }
    SetDefaults(release, debug);
}

COHOption* COHCheckListDescriptor::NewOption(bool debug) const { return new COHCheckListOption(*this, debug); }

std::vector<const COHCheckListItem*> COHCheckListDescriptor::PresentItems() const
{
    std::vector<const COHCheckListItem*> present;
    for (const COHCheckListItem& item : items_) {
        if (item.availability.PresentIn(currentVersion_))
            present.push_back(&item);
    }
    return present;
}

std::string COHCheckListDescriptor::ItemLabel(size_t index) const
{
    std::vector<const COHCheckListItem*> present = PresentItems();
    if (index >= present.size())
        return {};
    return Label(const_cast<COHCheckListItem&>(*present[index]));
}

int COHCheckListDescriptor::PresentItemValue(size_t n) const
{
    std::vector<const COHCheckListItem*> present = PresentItems();
    return n < present.size() ? present[n]->value : -1;
}

void COHCheckListDescriptor::WriteInfo(CGuByteStream& stream) const
{
    stream.WriteUChar(1);
    stream.WriteUInt32(currentVersion_);
}

void COHCheckListDescriptor::WriteInfoXml(PxXmlNode node) const
{
    node.AddValue("version", (unsigned long)currentVersion_);
}

void COHCheckListDescriptor::SetStoredVersion(unsigned version)
{
    // Flags are matched to items by position alone, so a set with items unknown here is refused,
    // where COHListDescriptor reads on. storedVersion_ then keeps its former value.
    if (version > currentVersion_) {
        std::string detail = (boost::format(COHString(kCohNewerItemSet)) % version % GetName()).str();
        ThrowMessageException(COHString(kCohNewerSettings) + COHString(kCohNewerSettingsHint) +
                              (boost::format(COHString(kCohNewerSettingsDetail)) % detail).str());
    }
    storedVersion_ = version;
}

void COHCheckListDescriptor::ReadInfo(CGuByteStream& stream, bool loading)
{
    CheckFormatVersion(stream, loading, 1);
    SetStoredVersion(loading ? stream.ReadUInt32() : 0);
}

void COHCheckListDescriptor::ReadInfoXml(PxXmlNode node)
{
    unsigned long version = 0;
    node.GetValue("version", version);
    SetStoredVersion(unsigned(version));
}

void COHCheckListDescriptor::Remap(COHConf::MultiCheckState<unsigned int>& state, bool debug) const
{
    // q is the position in `state` of the next flag to settle. Take item A in all versions, B only
    // in 0 to 1 and C from 2 on, with stored version 1 and current version 2: flags 1, 1 keep A's,
    // lose B's and gain C's default at position 1. A removal does not advance q, since the
    // following flag slides into its place.
    size_t q = 0;
    for (const COHCheckListItem& item : items_) {
        bool stored = item.availability.PresentIn(storedVersion_);
        bool current = item.availability.PresentIn(currentVersion_);
        if (stored && !current) {
            if (q < state.Size())
                state.Remove(q);
        } else if (current && !stored) {
            state.Insert(std::min(q, state.Size()), debug ? item.debugDefault : item.releaseDefault);
            ++q;
        } else if (current && stored) {
            ++q;
        }
    }
}

void COHCheckListOption::ReadState(PxXmlNode node) { ::ReadState(node, value_.checked); }
void COHCheckListOption::WriteState(PxXmlNode node) const { ::WriteState(node, value_.checked); }

// Plain ReadState leaves the flags as saved under the stored item set; this call also maps them,
// so ReadInfoXml must have run before.
void COHCheckListOption::ReadStateForVariant(PxXmlNode node, bool debug)
{
    ReadState(node);
    Desc().Remap(value_, debug);
}

bool COHCheckListOption::GetText(std::string& text) const
{
    text.clear();
    for (uint8_t flag : value_.checked)
        text += flag ? '1' : '0';
    return true;
}

void COHCheckListOption::KindAppendArgs(COHArgList& args, COHOptionMediator& set) const
{
    std::vector<const COHCheckListItem*> items = Desc().PresentItems();
    for (size_t i = 0; i < value_.Size() && i < items.size(); ++i) {
        // An unchecked item is not skipped: its offSwitch goes to the behaviour. The choice goes
        // by Effective(i), not directly by the checked flag that is saved.
        const COHSwitch& itemSwitch = value_.Effective(i) ? items[i]->onSwitch : items[i]->offSwitch;
        Desc().Behavior().AppendArgs(value_, &itemSwitch, args, set);
    }
}

void COHCheckListOption::WriteValue(CGuByteStream& stream) const
{
    // The count goes first because the number of flags depends on the writer's item set.
    stream.WriteUInt32(uint32_t(value_.Size()));
    for (uint8_t flag : value_.checked)
        stream.WriteUChar(flag);
}

void COHCheckListOption::ReadValue(CGuByteStream& stream, bool debug)
{
    uint32_t count = stream.ReadUInt32();
    COHConf::MultiCheckState<unsigned int> state;
    for (uint32_t i = 0; i < count; ++i)
        state.Append(stream.ReadUChar());
    // The whole state is replaced, availability included, and then mapped at once, unlike in the
    // XML path, where ReadState alone does not map.
    value_ = std::move(state);
    Desc().Remap(value_, debug);
}

// ---- DynList -------------------------------------------------------------------------------

COHOption* COHDynListDescriptor::NewOption(bool debug) const { return new COHDynListOption(*this, debug); }

void COHDynListDescriptor::GetOptionText(const COHOption& option, std::string& text) const
{
    if (auto* list = dynamic_cast<const COHDynListOption*>(&option))
        text = list->ValueRef().value;
}

void COHDynListOption::ReadState(PxXmlNode node) { ReadTextState(node, value_.value); }
void COHDynListOption::WriteState(PxXmlNode node) const { WriteTextState(node, value_.value); }

bool COHDynListOption::GetText(std::string& text) const
{
    text = value_.value;
    return true;
}

// The entry's arguments come before whatever the behaviour adds. The first entry with the selected
// value wins; a value found in no entry adds none, but the behaviour still runs, with a null
// switch because this kind declares no switches.
void COHDynListOption::KindAppendArgs(COHArgList& args, COHOptionMediator& set) const
{
    for (const COHDynListEntry& entry : Desc().Entries()) {
        if (entry.value == value_.value) {
            args.insert(args.end(), entry.args.begin(), entry.args.end());
            break;
        }
    }
    Desc().Behavior().AppendArgs(value_, nullptr, args, set);
}
