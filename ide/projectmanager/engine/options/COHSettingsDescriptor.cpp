/*
 * Tracks how a set of options changed from version to version, so that data of an earlier version
 * can be read and then brought forward. Rollback replays the change log backwards while names are
 * resolved; UpdateValues and UpgradeOptions walk it forwards over the settings that were read.
 * loadedVersion_ ties these steps together. It belongs to the descriptor, not to the settings, so
 * settings must be brought up to date before other data is prepared or loaded through the same
 * descriptor.
 */
#include "ide/projectmanager/engine/options/COHSettingsDescriptor.h"

#include <algorithm>
#include <boost/format.hpp>

#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/CGuByteStream.h"
#include "ide/projectmanager/engine/options/COHOptionKinds.h"
#include "ide/projectmanager/engine/options/COHSettingsKinds.h"
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"
#include "ide/projectmanager/engine/options/COHStrings.h"

namespace {

constexpr int kRemoved = 0;
constexpr int kAdded = 1;

}  // namespace

// Builds the message in two steps: the kind is formatted into a detail text, which then fills the
// "too old" or "too new" message. With lowest 1, kind 0 is too old and kind 4 too new.
void ThrowKindError(int kind, int lowest)
{
    std::string detail = (boost::format(COHString(kCohBadKind)) % kind).str();
    ThrowMessageException(
        (boost::format(COHString(kind < lowest ? kCohDataTooOld : kCohDataTooNew)) % detail).str());
}

// While it lives, options_ holds the options as they were in loadedVersion_, so FindOption also
// finds options removed since and no longer finds those added since. loadedVersion_ must be set
// before it is constructed.
class COHSettingsDescriptor::Rollback {
public:
    Rollback(COHSettingsDescriptor& descriptor) : descriptor_(descriptor), saved_(descriptor.options_)
    {
        signed char loaded = descriptor.loadedVersion_;
        if (loaded == descriptor.version_)
            return;
        const int start = descriptor.StartOf(loaded);
        if (start < 0) {
            // A -1 inside the table marks a version that has no recorded start, reported as too
            // old. A number past the table, or a byte above 127 that turned negative, is reported
            // as too new. The throw comes before options_ is changed, which matters because the
            // destructor does not run when the constructor throws.
            bool beyond = loaded < 0 || size_t(loaded) >= descriptor.versionStart_.size();
            std::string detail =
                (boost::format(COHString(kCohUnknownVersion)) % descriptor.name_ % int(loaded)).str();
            ThrowMessageException(
                (boost::format(COHString(beyond ? kCohDataTooNew : kCohDataTooOld)) % detail).str());
        }
        std::vector<COHOptionDescriptor*>& options = descriptor.options_;
        // Undone newest first, because an option can occur twice: for "added X, removed X",
        // undoing the removal brings X back and undoing the addition takes it out again. The other
        // direction would leave X in. Restored options go to the end, so their order may differ
        // from the earlier one.
        for (int c = int(descriptor.changes_.size()) - 1; c >= start; --c) {
            auto [kind, option] = descriptor.changes_[size_t(c)];
            if (kind == kRemoved) {
                options.push_back(option);
            } else {
                auto it = std::find(options.begin(), options.end(), option);
                if (it != options.end())
                    options.erase(it);
            }
        }
    }
    // Runs on exceptions too, so a refused name in the data does not leave the descriptor with the
    // older option set.
    ~Rollback() { descriptor_.options_ = saved_; }

private:
    COHSettingsDescriptor& descriptor_;
    std::vector<COHOptionDescriptor*> saved_;
};

// versionStart_[v] is the position in changes_ of the first change made after version v. Versions
// below the first one get -1, as nothing is known about them.
COHSettingsDescriptor::COHSettingsDescriptor(std::string name, signed char version)
    : name_(std::move(name)), baseVersion_(version), version_(version), loadedVersion_(version),
      versionStart_(size_t(std::max<int>(version, 0)), -1)
{
    options_.reserve(4);
    pages_.reserve(4);
}

int COHSettingsDescriptor::StartOf(signed char version) const
{
    if (version < 0 || size_t(version) >= versionStart_.size())
        return -1;
    return versionStart_[size_t(version)];
}

// Closes the current version and moves to v, by at least one step. From version 3 with no changes
// yet, BeginVersion(5) sets versionStart_[3] to 0 and versionStart_[4] to -1, as version 4 never
// existed, and version_ becomes 5.
void COHSettingsDescriptor::BeginVersion(signed char v)
{
    versionStart_.push_back(int(changes_.size()));
    ++version_;
    while (version_ < v) {
        versionStart_.push_back(-1);
        ++version_;
    }
}

COHOptionDescriptor* COHSettingsDescriptor::AddOption(COHOptionDescriptor* option)
{
    // Options of the first version are not logged: they are the base from which the log starts.
    // Only after BeginVersion do additions and removals count as changes.
    if (version_ != baseVersion_)
        changes_.emplace_back(kAdded, option);
    options_.push_back(option);
    return option;
}

void COHSettingsDescriptor::RemoveOption(COHOptionDescriptor* option)
{
    if (version_ != baseVersion_)
        changes_.emplace_back(kRemoved, option);
    auto it = std::find(options_.begin(), options_.end(), option);
    if (it != options_.end())
        options_.erase(it);
}

COHOptionDescriptor* COHSettingsDescriptor::FindOption(const std::string& name) const
{
    for (COHOptionDescriptor* option : options_) {
        if (option->GetName() == name)
            return option;
    }
    return nullptr;
}

// Positions refer to index_, the order of the last store or load, and not to options_.
COHOptionDescriptor* COHSettingsDescriptor::OptionAt(int index) const
{
    // Positions come from streams, which are outside input: one out of range is refused.
    if (index < 0 || size_t(index) >= index_.size())
        ThrowMessageException((boost::format(COHString(kCohBadIndex)) % index % name_).str());
    return index_[size_t(index)];
}

int COHSettingsDescriptor::IndexOf(const COHOptionDescriptor* option) const
{
    auto it = std::find(index_.begin(), index_.end(), option);
    if (it == index_.end())
        ThrowMessageException("Internal Error: member has no index: " + option->GetName());
    return int(it - index_.begin());
}

void COHSettingsDescriptor::StoreOptions(CGuByteStream& stream)
{
    stream.WriteInt32(int32_t(options_.size()));
    // The order is fixed before any WriteInfo call, so IndexOf can already answer for every option
    // while the infos are written.
    index_ = options_;
    for (COHOptionDescriptor* option : index_)
        stream.WriteString(option->GetName().c_str());
    for (COHOptionDescriptor* option : index_)
        option->WriteInfo(stream);
}

void COHSettingsDescriptor::StoreBinary(CGuByteStream& stream)
{
    stream.WriteUChar(3);
    stream.WriteUChar(uint8_t(version_));
    StoreOptions(stream);
}

void COHSettingsDescriptor::LoadOptions(CGuByteStream& stream, signed char loadedVersion, int loading)
{
    loadedVersion_ = loadedVersion;
    // Needed before the names are read: data of an earlier version may name options that have
    // since been removed.
    Rollback rollback(*this);
    int32_t count = stream.ReadInt32();
    index_.clear();
    index_.reserve(options_.size());
    for (int32_t i = 0; i < count; ++i) {
        std::string name = ReadCString(stream);
        COHOptionDescriptor* option = FindOption(name);
        if (option == nullptr)
            ThrowMessageException((boost::format(COHString(kCohUnknownOption)) % name).str());
        index_.push_back(option);
    }
    // Infos follow only after all names, so index_ is complete by the time the first ReadInfo
    // runs. It keeps the removed options after the rollback ends, and ReadOptionsBinary relies on
    // that.
    for (COHOptionDescriptor* option : index_)
        option->ReadInfo(stream, loading != 0);
}

void COHSettingsDescriptor::LoadBinary(CGuByteStream& stream, int)
{
    uint8_t kind = stream.ReadUChar();
    // Kind 1 has no version byte and counts as version 0; kinds 2 and 3 carry one. StoreBinary
    // writes kind 3, and only for that is ReadInfo told true.
    if (kind == 1)
        LoadOptions(stream, 0, false);
    else if (kind == 2 || kind == 3)
        LoadOptions(stream, static_cast<signed char>(stream.ReadUChar()), kind == 3);
    else
        ThrowKindError(kind, 1);
}

void COHSettingsDescriptor::WriteXml(PxXmlNode data) const { data.AddValue("version", int(version_)); }

// Has to run before ReadOptionsXml on the same data, since it fills byName_ under the option set
// of the data's version. An unknown name is refused here, whereas ReadOptionsXml skips it.
void COHSettingsDescriptor::PrepareRead(PxXmlNode data)
{
    int version = 0;
    // Without a "version" value loadedVersion_ keeps what it held, in a new descriptor the version
    // given to the constructor.
    if (data.GetValue("version", version))
        loadedVersion_ = static_cast<signed char>(version);
    Rollback rollback(*this);
    byName_.clear();
    for (PxXmlNode child = data.FirstChild("option"); child; child = child.NextSibling("option")) {
        std::string name;
        child.GetValue("name", name);
        COHOptionDescriptor* option = FindOption(name);
        if (option == nullptr)
            ThrowMessageException((boost::format(COHString(kCohUnknownOption)) % name).str());
        byName_[name] = option;
        option->ReadInfoXml(child);
    }
}

void COHSettingsDescriptor::ReadOptionsXml(PxXmlNode data, COHSettingsI* settings)
{
    for (PxXmlNode child = data.FirstChild("option"); child; child = child.NextSibling("option")) {
        std::string name;
        if (!child.GetValue("name", name))
            continue;
        auto it = byName_.find(name);
        if (it == byName_.end())
            continue;
        // Held by unique_ptr until its state has been read, so a throw frees it; SetOption then
        // takes ownership.
        std::unique_ptr<COHOption> option(it->second->NewDebugOption());
        option->ReadStateForVariant(child, settings->Debug() != 0);
        settings->SetOption(option.release());
    }
}

void COHSettingsDescriptor::ReadOptionsBinary(CGuByteStream& stream, COHSettingsI* settings)
{
    uint16_t count = stream.ReadUInt16();
    for (uint16_t i = 0; i < count; ++i) {
        // The position is resolved through index_, so the descriptor itself must have been loaded
        // or stored first.
        COHOptionDescriptor* descriptor = OptionAt(stream.ReadUInt16());
        std::unique_ptr<COHOption> option(descriptor->NewDebugOption());
        option->Load(stream, settings->Debug() != 0);
        settings->SetOption(option.release());
    }
}

void COHSettingsDescriptor::AddDefaultOptions(COHSettingsI* settings, bool debug) const
{
    for (COHOptionDescriptor* option : options_)
        settings->SetOption(option->NewOption(debug));
}

// Adds the options that came after the loaded version, local or not; UpgradeOptions later takes
// out those that do not belong on a group or file. Settings not loaded from data, or already at
// the current version, stay as they are.
void COHSettingsDescriptor::UpdateValues(COHSettingsI* settings, const COHToolSettings* parent,
                                         const COHGeneralSettings* general, COHSettingsHolder* holder,
                                         GeneralSettingsProxy* proxy)
{
    if (!settings->IsLoaded() || loadedVersion_ == version_)
        return;
    const int start = StartOf(loadedVersion_);
    if (start < 0)
        return;
    COHSimpleMediator mediator(settings, parent, general, holder, proxy);
    const bool debug = settings->Debug() != 0;
    for (size_t c = size_t(start); c < changes_.size(); ++c) {
        if (changes_[c].first != kAdded)
            continue;
        COHOption* option = changes_[c].second->NewOption(debug);
        // SetOption comes first so that the option already belongs to these settings, over which
        // the mediator works, when Reset runs. The pointer stays usable, as the settings now own
        // the object.
        settings->SetOption(option);
        option->Reset(mediator, debug);
    }
}

// Expects UpdateValues to have run, because it removes non-local options which that method added.
// Settings that want non-local options, and local options anywhere, follow the log's removals
// directly.
void COHSettingsDescriptor::UpgradeOptions(COHSettingsI* settings)
{
    if (!settings->IsLoaded() || loadedVersion_ == version_)
        return;
    const int start = StartOf(loadedVersion_);
    if (start < 0)
        return;
    const bool all = settings->WantNonLocal() != 0;
    for (size_t c = size_t(start); c < changes_.size(); ++c) {
        auto [kind, option] = changes_[c];
        const bool keepAnyway = all || option->IsLocal();
        if (kind == kRemoved) {
            // A non-local option on a group or file is normally absent, so its removal matters
            // only if the nearest earlier change added it and UpdateValues therefore created it.
            bool addedBefore = false;
            // The test comes before the decrement, so b runs from c - 1 down to start without the
            // unsigned value wrapping: for c = 2 and start = 0 it takes 1, then 0.
            for (size_t b = c; b-- > size_t(start);) {
                if (changes_[b].second == option) {
                    addedBefore = changes_[b].first == kAdded;
                    break;
                }
            }
            if (keepAnyway || addedBefore)
                settings->RemoveOption(option);
        } else if (!keepAnyway) {
            // If the next change to this option is a removal, that entry takes it out. For "added
            // X, removed X" RemoveOption is thus called once, at the second entry.
            bool laterRemoval = false;
            for (size_t a = c + 1; a < changes_.size(); ++a) {
                if (changes_[a].second == option) {
                    laterRemoval = changes_[a].first == kRemoved;
                    break;
                }
            }
            if (!laterRemoval)
                settings->RemoveOption(option);
        }
    }
}

// ---- General and tool descriptors ----------------------------------------------------------

void COHGeneralSettingsDescriptor::SetExePathOption(const COHEditDescriptor* option)
{
    exePath_ = option;
    // The const_cast is needed because options_ holds non-const pointers, while the path member
    // only reads.
    AddOption(const_cast<COHEditDescriptor*>(option));
}

void COHGeneralSettingsDescriptor::SetObjPathOption(const COHEditDescriptor* option)
{
    objPath_ = option;
    AddOption(const_cast<COHEditDescriptor*>(option));
}

void COHGeneralSettingsDescriptor::SetListPathOption(const COHEditDescriptor* option)
{
    listPath_ = option;
    AddOption(const_cast<COHEditDescriptor*>(option));
}

// Leaves out untouched when no such option was set or the settings do not hold it, so the caller's
// initial text serves as the fallback.
std::string& COHGeneralSettingsDescriptor::PathOf(const COHEditDescriptor* option, const COHSettingsI& settings,
                                                  std::string& out) const
{
    if (option != nullptr) {
        if (COHOption* value = settings.FindOption(option))
            option->GetOptionText(*value, out);
    }
    return out;
}

std::string& COHGeneralSettingsDescriptor::GetExePath(const COHSettingsI& settings, std::string& out) const
{
    return PathOf(exePath_, settings, out);
}

std::string& COHGeneralSettingsDescriptor::GetObjPath(const COHSettingsI& settings, std::string& out) const
{
    return PathOf(objPath_, settings, out);
}

std::string& COHGeneralSettingsDescriptor::GetListPath(const COHSettingsI& settings, std::string& out) const
{
    return PathOf(listPath_, settings, out);
}

// Expects settings that already hold their options, as it overwrites values and creates none; a
// path option missing from them is passed over.
void COHGeneralSettingsDescriptor::InitPaths(bool debug, const std::string& prefix, COHSettingsI& settings) const
{
    for (const COHEditDescriptor* option : {exePath_, objPath_, listPath_}) {
        if (option == nullptr)
            continue;
        if (COHOption* value = settings.FindOption(option))
            option->SetDefaultWithPrefix(debug, prefix, *value);
    }
}

void COHToolSettingsDescriptor::SetOutputOption(COHOptionDescriptor* option)
{
    // An option that is no edit descriptor is still added, but output_ becomes null.
    output_ = dynamic_cast<const COHEditDescriptor*>(option);
    AddOption(option);
}

void COHToolSettingsDescriptor::SetSecondOption(COHOptionDescriptor* option)
{
    second_ = option;
    AddOption(option);
}

void COHToolSettingsDescriptor::SetExtraOutputOption(COHOptionDescriptor* option)
{
    // As with the output option, another kind of descriptor is added to the options and leaves
    // extraOutput_ null.
    extraOutput_ = dynamic_cast<const COHDynListDescriptor*>(option);
    AddOption(option);
}
