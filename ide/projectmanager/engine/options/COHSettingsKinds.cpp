/*
 * Keeps a set of options under a descriptor and turns it into byte-stream records, XML,
 * command-line arguments and output paths. A descriptor makes the object, either with default
 * options or empty for reading; after a read, UpdateValues and UpgradeOptions bring the option set
 * up to the current version. When arguments or paths are wanted, a short-lived mediator is built
 * over the settings, their parent, the general settings and the holder, and options are resolved
 * through it. The descriptor is shared state: reading changes it, and the positions in a
 * byte-stream record refer to its index list.
 */
#include "ide/projectmanager/engine/options/COHSettingsKinds.h"

#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/CGuByteStream.h"
#include "ide/projectmanager/engine/options/COHOptionKinds.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"
#include "ide/projectmanager/engine/options/COHUtil.h"

void ThrowKindError(int kind, int lowest);

// ---- COHSettingsBase -----------------------------------------------------------------------

COHSettingsBase::COHSettingsBase(bool debug) : debug_(debug ? 1 : 0) { options_.reserve(8); }

// A local-only copy sets wantNonLocal_ to 0 to record that the non-local options were left out.
// loaded_ is not taken over, so a copy of loaded settings starts as not loaded.
COHSettingsBase::COHSettingsBase(const COHSettingsBase& other, bool full)
    : wantNonLocal_(full ? 1 : 0), debug_(other.debug_)
{
    options_.reserve(8);
    for (const std::unique_ptr<COHOption>& option : other.options_) {
        if (full || option->GetDescriptor()->IsLocal())
            options_.emplace_back(option->Clone());
    }
}

const std::string& COHSettingsBase::Name() const { return Descriptor()->Name(); }

// Each option is stored under its descriptor's position in the index list, which the settings
// descriptor fills in its own byte-stream store or load, so the descriptor must go through the
// stream before its settings. The count and the positions are cut to 16 bits.
void COHSettingsBase::StoreRecord(CGuByteStream& stream) const
{
    stream.WriteUChar(2);
    stream.WriteInt32(wantNonLocal_);
    stream.WriteInt32(debug_);
    stream.WriteUInt16(uint16_t(options_.size()));
    for (const std::unique_ptr<COHOption>& option : options_)
        option->Store(stream, uint16_t(Descriptor()->IndexOf(option->GetDescriptor())));
}

void COHSettingsBase::StoreBinary(CGuByteStream& stream, COHRegistry*) const { StoreRecord(stream); }

// Starts at the kind byte: the registry position that tool settings write in front must already
// have been consumed, as it is not skipped here. The option count is still unread when the
// descriptor takes over.
void COHSettingsBase::LoadBinary(CGuByteStream& stream)
{
    loaded_ = 1;
    uint8_t kind = stream.ReadUChar();
    if (kind != 2)
        ThrowKindError(kind, 2);
    wantNonLocal_ = stream.ReadInt32();
    debug_ = stream.ReadInt32();
    MutableDescriptor().ReadOptionsBinary(stream, this);
}

void COHSettingsBase::WriteXml(PxXmlNode data) const
{
    Descriptor()->WriteXml(data);
    data.AddValue("wantNonLocal", wantNonLocal_);
    data.AddValue("debug", debug_);
    for (const std::unique_ptr<COHOption>& option : options_)
        option->WriteXml(data.NewChild("option"));
}

void COHSettingsBase::ReadXml(PxXmlNode data)
{
    loaded_ = 1;
    data.GetValue("wantNonLocal", wantNonLocal_);
    data.GetValue("debug", debug_);
    MutableDescriptor().ReadOptionsXml(data, this);
}

// What counts as added is decided by the version the descriptor loaded last, not by anything kept
// here, so call this and UpgradeOptions before the same descriptor reads data of another version.
void COHSettingsBase::UpdateValues(const COHToolSettings* parent, const COHGeneralSettings* general,
                                   COHSettingsHolder* holder, GeneralSettingsProxy* proxy)
{
    MutableDescriptor().UpdateValues(this, parent, general, holder, proxy);
}

void COHSettingsBase::UpgradeOptions() { MutableDescriptor().UpgradeOptions(this); }

// Compares options by name and leaves the flags out. Only the options held here are looked up: an
// empty set matches anything, null included, and options found only in the other object do not
// count.
bool COHSettingsBase::IsSameAs(const COHSettings* other) const
{
    if (options_.empty())
        return true;
    auto* base = dynamic_cast<const COHSettingsBase*>(other);
    if (base == nullptr || base->options_.empty())
        return false;
    const auto& theirs = base->options_;
    // Each search starts just after the last match and wraps round, so sets in the same order
    // match on the first probe. With A, B, C here and C, A, B there, A is found at 1, B at 2, then
    // j wraps to 0, where C is.
    size_t j = 0;
    for (const std::unique_ptr<COHOption>& mine : options_) {
        const std::string name = mine->GetDescriptor()->GetName();
        size_t k = j;
        while (theirs[k]->GetDescriptor()->GetName() != name) {
            k = (k + 1) % theirs.size();
            if (k == j)
                return false;
        }
        j = (k + 1) % theirs.size();
        if (!mine->IsEqual(*theirs[k]))
            return false;
    }
    return true;
}

void COHSettingsBase::UpdateOptions(const COHToolSettings* parent, const COHGeneralSettings* general,
                                    COHSettingsHolder* holder, GeneralSettingsProxy* proxy)
{
    COHSimpleMediator mediator(this, parent, general, holder, proxy);
    for (const std::unique_ptr<COHOption>& option : options_)
        mediator.RegisterOption(option.get());
}

COHOption* COHSettingsBase::FindOption(const COHOptionDescriptor* descriptor) const
{
    for (const std::unique_ptr<COHOption>& option : options_) {
        if (option->GetDescriptor() == descriptor)
            return option.get();
    }
    return nullptr;
}

// Takes ownership, so the option must not already be held by a container. Replacement goes by
// name, unlike FindOption and RemoveOption, which compare descriptor pointers, so an option made
// under another descriptor of the same name is replaced too. The new option goes to the end of the
// list, even when it replaces an earlier one.
void COHSettingsBase::SetOption(COHOption* option)
{
    std::unique_ptr<COHOption> owned(option);
    const std::string name = owned->GetDescriptor()->GetName();
    for (auto it = options_.begin(); it != options_.end(); ++it) {
        if ((*it)->GetDescriptor()->GetName() == name) {
            options_.erase(it);
            break;
        }
    }
    options_.push_back(std::move(owned));
}

// Destroys the option, so pointers obtained from FindOption for it become invalid.
void COHSettingsBase::RemoveOption(const COHOptionDescriptor* descriptor)
{
    for (auto it = options_.begin(); it != options_.end(); ++it) {
        if ((*it)->GetDescriptor() == descriptor) {
            options_.erase(it);
            return;
        }
    }
}

// ---- General settings ----------------------------------------------------------------------

COHGeneralSettingsMixin::COHGeneralSettingsMixin(bool debug, const COHGeneralSettingsDescriptor* descriptor)
    : COHSettingsBase(debug), descriptor_(descriptor)
{
}

COHGeneralSettingsMixin::COHGeneralSettingsMixin(const COHGeneralSettingsMixin& other, bool full)
    : COHSettingsBase(other, full), descriptor_(other.descriptor_)
{
}

// The full copy comes first, then the descriptor overwrites the folder options in the copy only;
// this object keeps its own. The caller owns the result.
COHGeneralSettings* COHGeneralSettingsMixin::CloneFor(const std::string& prefix) const
{
    auto* copy = new COHGeneralSettingsMixin(*this, true);
    descriptor_->InitPaths(false, prefix, *copy);
    return copy;
}

bool COHGeneralSettingsMixin::GetValue(const std::string& key, std::string& value) const
{
    // A derived value, answered before the option lookup: the text "Lib" of GOutputBinary gives
    // "lib", and any other text gives "exe". The nested call uses a different key, so the
    // recursion ends after one level. On failure value keeps its old content.
    if (key == "lib/exe") {
        std::string text;
        if (!GetValue("GOutputBinary", text))
            return false;
        value = text == "Lib" ? "lib" : "exe";
        return true;
    }
    COHOptionDescriptor* descriptor = descriptor_->FindOption(key);
    COHOption* option = descriptor ? FindOption(descriptor) : nullptr;
    if (option == nullptr)
        return false;
    option->GetText(value);
    return true;
}

// ---- Tool settings -------------------------------------------------------------------------

COHToolSettingsMixin::COHToolSettingsMixin(bool debug, const COHToolSettingsDescriptor* descriptor)
    : COHSettingsBase(debug), descriptor_(descriptor)
{
}

COHToolSettingsMixin::COHToolSettingsMixin(const COHToolSettingsMixin& other, bool full)
    : COHSettingsBase(other, full), descriptor_(other.descriptor_)
{
}

// The position is written as a single char, and registry must not be null here, although the base
// version ignores it. Reading needs the same registry order as writing for the position to name
// the same descriptor.
void COHToolSettingsMixin::StoreBinary(CGuByteStream& stream, COHRegistry* registry) const
{
    stream.WriteChar(static_cast<char>(registry->IndexOf(descriptor_)));
    StoreRecord(stream);
}

// Arguments follow the order of the option list. An option that is not taken is not registered
// with the mediator either.
void COHToolSettingsMixin::AppendArguments(COHArgList& args, const COHToolSettings* parent,
                                           const COHGeneralSettings* general, bool nonLocal,
                                           COHSettingsHolder* holder, GeneralSettingsProxy* proxy) const
{
    if (InputFirst())
        args.push_back(holder->GetInputPath());
    COHSimpleMediator mediator(this, parent, general, holder, proxy);
    for (const std::unique_ptr<COHOption>& option : Options()) {
        if (!TakesOption(*option, nonLocal))
            continue;
        mediator.RegisterOption(option.get());
        option->AppendArgs(args, mediator);
    }
}

// An output option displaces defaultName completely: if its text is empty the method fails instead
// of falling back to the default name. The mediator has to yield an option for it, because the
// result is dereferenced.
bool COHToolSettingsMixin::ComposeOutputFile(std::string& out, const std::string& directory,
                                             const std::string& defaultName, const COHToolSettings* parent,
                                             const COHGeneralSettings* general, COHSettingsHolder* holder) const
{
    if (const COHEditDescriptor* output = descriptor_->OutputOption()) {
        COHSimpleMediator mediator(this, parent, general, holder, nullptr);
        output->GetOptionText(*mediator.GetOption(output), out);
        if (out.empty())
            return false;
    } else {
        out = defaultName;
    }
    out = util::MakeFullPath(directory, out);
    return true;
}

// Without general settings there is no folder to resolve against, so the method fails before the
// output option is looked at. It ends the same way when OutputFolder returns false.
bool COHToolSettingsMixin::GetOutputFile(std::string& out, const std::string& defaultName,
                                         const COHToolSettings* parent, const COHGeneralSettings* general,
                                         COHSettingsHolder* holder) const
{
    std::string directory;
    if (general == nullptr || !OutputFolder(*general, directory))
        return false;
    return ComposeOutputFile(out, directory, defaultName, parent, general, holder);
}

// The text is handed back as the option gives it, not joined to a folder. True means only that the
// descriptor names an extra output option; the text may still be empty.
bool COHToolSettingsMixin::ComposeExtraOutputFile(std::string& out, const COHToolSettings* parent,
                                                  const COHGeneralSettings* general,
                                                  COHSettingsHolder* holder) const
{
    const COHDynListDescriptor* extra = descriptor_->ExtraOutputOption();
    if (extra == nullptr)
        return false;
    COHSimpleMediator mediator(this, parent, general, holder, nullptr);
    extra->GetOptionText(*mediator.GetOption(extra), out);
    return true;
}

bool COHToolSettingsMixin::GetExtraOutputFile(std::string& out, const COHToolSettings* parent,
                                              const COHGeneralSettings* general, COHSettingsHolder* holder) const
{
    return ComposeExtraOutputFile(out, parent, general, holder);
}

void COHToolSettingsMixin::GetOutputOptionValue(std::string& out, COHOptionMediator* mediator) const
{
    // Settings without an output option have no output text.
    if (const COHEditDescriptor* output = descriptor_->OutputOption())
        output->GetOptionText(*mediator->GetOption(output), out);
    else
        out.clear();
}

// These settings also stand as their own parent in the mediator, which is why no parent is passed
// in.
bool COHToolSettingsMixin::GetDependentName(std::string& out, const COHGeneralSettings* general,
                                            COHSettingsHolder* holder) const
{
    const COHOptionDescriptor* second = descriptor_->SecondOption();
    if (second == nullptr)
        return false;
    COHSimpleMediator mediator(this, this, general, holder, nullptr);
    COHOption* option = mediator.GetOption(second);
    // Drops the caller's old text, which could otherwise pass the non-empty test below if GetText
    // wrote nothing.
    out.clear();
    return option != nullptr && option->GetText(out) && !out.empty();
}

// With nonLocal false the local options pass, with true the non-local ones, so one call with each
// value covers every option exactly once.
bool COHLinkerSettingsMixin::TakesOption(const COHOption& option, bool nonLocal) const
{
    return option.GetDescriptor()->IsLocal() != nonLocal;
}

bool COHLinkerSettingsMixin::OutputFolder(const COHGeneralSettings& general, std::string& directory) const
{
    general.GetExePath(directory);
    return true;
}

bool COHTranslatorSettingsMixin::OutputFolder(const COHGeneralSettings& general, std::string& directory) const
{
    general.GetObjPath(directory);
    return true;
}

bool COHOutputTranslatorSettingsMixin::OutputFolder(const COHGeneralSettings& general, std::string& directory) const
{
    general.GetExePath(directory);
    return true;
}

// ---- Descriptors make their settings -------------------------------------------------------

COHSettings* COHGeneralSettingsDescriptor::CreateSettingsObject(bool debug) const { return CreateSettings(debug); }
COHSettings* COHGeneralSettingsDescriptor::NewSettingsObject() const { return NewSettings(); }

COHGeneralSettings* COHGeneralSettingsDescriptor::NewSettings() const { return new COHGeneralSettingsMixin(false, this); }

COHGeneralSettings* COHGeneralSettingsDescriptor::CreateSettings(bool debug) const
{
    auto* settings = new COHGeneralSettingsMixin(debug, this);
    AddDefaultOptions(settings, debug);
    return settings;
}

COHSettings* COHToolSettingsDescriptor::CreateSettingsObject(bool debug) const { return CreateSettings(debug); }
COHSettings* COHToolSettingsDescriptor::NewSettingsObject() const { return NewSettings(); }

// The result has debug off and no options, ready to be filled by reading or by CreateSettings. A
// kind outside the enumerators also ends up as independent settings.
COHToolSettings* COHToolSettingsDescriptor::NewSettings() const
{
    switch (kind_) {
    case kLinker: return new COHLinkerSettingsMixin(false, this);
    case kTranslator: return new COHTranslatorSettingsMixin(false, this);
    case kOutputTranslator: return new COHOutputTranslatorSettingsMixin(false, this);
    case kIndependent: break;
    }
    return new COHIndependentSettingsMixin(false, this);
}

// NewSettings builds with debug off, so the flag is set afterwards; the same value goes to
// AddDefaultOptions so that the flag and the defaults agree.
COHToolSettings* COHToolSettingsDescriptor::CreateSettings(bool debug) const
{
    COHToolSettings* settings = NewSettings();
    settings->SetDebug(debug);
    AddDefaultOptions(&settings->SettingsI(), debug);
    return settings;
}
