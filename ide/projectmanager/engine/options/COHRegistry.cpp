/*
 * Keeps the settings descriptors of one tool chain and turns names and stream positions into them.
 * Tool descriptors are appended while the chain is being defined; after that, settings are created
 * or loaded by looking up a descriptor and letting it do the work. Lookup by name goes through the
 * owned members, lookup by position through index_, which only a store or load of the registry
 * fills. Tool settings can therefore be read from a stream only once one of these has run, because
 * they begin with such a position.
 */
#include "ide/projectmanager/engine/options/COHRegistry.h"

#include <algorithm>
#include <boost/format.hpp>

#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/CGuByteStream.h"
#include "ide/projectmanager/engine/options/COHOption.h"
#include "ide/projectmanager/engine/options/COHStrings.h"

// Defined in COHSettingsDescriptor.cpp and declared by hand here, so a change of its signature has
// to be made in both places.
void ThrowKindError(int kind, int lowest);

COHRegistryBase::COHRegistryBase() { members_.reserve(4); }

std::unique_ptr<COHRegistryI> CreateOptionRegistry() { return std::make_unique<COHRegistryBase>(); }

// A second call destroys the earlier general descriptor, and pointers handed out for it dangle.
COHGeneralSettingsDescriptor* COHRegistryBase::CreateGeneralSettingsDescriptor(char version)
{
    general_ = std::make_unique<COHGeneralSettingsDescriptor>("General", static_cast<signed char>(version));
    return general_.get();
}

COHToolSettingsDescriptor* COHRegistryBase::Append(const std::string& name, char version,
                                                   COHToolSettingsDescriptor::Kind kind)
{
    // Each descriptor is allocated on its own, so the returned pointer stays valid when the vector
    // grows. Names are not checked for duplicates; FindMember would answer the first.
    members_.push_back(std::make_unique<COHToolSettingsDescriptor>(name, static_cast<signed char>(version), kind));
    return members_.back().get();
}

COHToolSettingsDescriptor* COHRegistryBase::CreateLinkerSettingsDescriptor(const std::string& name, char version)
{
    return Append(name, version, COHToolSettingsDescriptor::kLinker);
}

COHToolSettingsDescriptor* COHRegistryBase::CreateTranslatorSettingsDescriptor(const std::string& name, char version)
{
    return Append(name, version, COHToolSettingsDescriptor::kTranslator);
}

COHToolSettingsDescriptor* COHRegistryBase::CreateOutputTranslatorSettingsDescriptor(const std::string& name,
                                                                                     char version)
{
    return Append(name, version, COHToolSettingsDescriptor::kOutputTranslator);
}

COHToolSettingsDescriptor* COHRegistryBase::CreateIndependentSettingsDescriptor(const std::string& name, char version)
{
    return Append(name, version, COHToolSettingsDescriptor::kIndependent);
}

COHToolSettingsDescriptor* COHRegistryBase::FindMember(const std::string& name) const
{
    for (const auto& member : members_) {
        if (member->Name() == name)
            return member.get();
    }
    return nullptr;
}

COHSettingsDescriptor* COHRegistryBase::FindDescriptor(const std::string& name) const
{
    // "General" is answered before the tools are searched, and the answer is null while no general
    // descriptor has been created.
    if (name == "General")
        return general_.get();
    return FindMember(name);
}

COHToolSettingsDescriptor* COHRegistryBase::MemberAt(int index) const
{
    if (index < 0 || size_t(index) >= index_.size())
        ThrowMessageException((boost::format(COHString(kCohBadIndex)) % index % "registry").str());
    return index_[size_t(index)];
}

int COHRegistryBase::IndexOf(const COHToolSettingsDescriptor* descriptor) const
{
    auto it = std::find(index_.begin(), index_.end(), descriptor);
    if (it == index_.end())
        ThrowMessageException("Internal Error: member has no index: " + descriptor->Name());
    return int(it - index_.begin());
}

// Writes the kind byte, the count, the tool names, the tool descriptors in the order of the names,
// and the general descriptor last. LoadBinary reads in exactly this order.
void COHRegistryBase::StoreBinary(CGuByteStream& stream)
{
    stream.WriteUChar(1);
    stream.WriteInt32(int32_t(members_.size()));
    index_.clear();
    for (const auto& member : members_)
        index_.push_back(member.get());
    for (COHToolSettingsDescriptor* member : index_)
        stream.WriteString(member->Name().c_str());
    for (COHToolSettingsDescriptor* member : index_)
        member->StoreBinary(stream);
    general_->StoreBinary(stream);
}

void COHRegistryBase::LoadBinary(CGuByteStream& stream)
{
    uint8_t kind = stream.ReadUChar();
    if (kind != 1)
        ThrowKindError(kind, 1);
    int32_t count = stream.ReadInt32();
    index_.clear();
    index_.reserve(members_.size());
    // The stream supplies only order and contents; the tools must already be defined. With members
    // A and B and a stream naming B, A, position 0 becomes B and position 1 becomes A, whatever
    // the order of definition.
    for (int32_t i = 0; i < count; ++i) {
        std::string name = ReadCString(stream);
        COHToolSettingsDescriptor* member = FindMember(name);
        if (member == nullptr)
            ThrowMessageException((boost::format(COHString(kCohUnknownOption)) % name).str());
        index_.push_back(member);
    }
    for (COHToolSettingsDescriptor* member : index_)
        member->LoadBinary(stream, -1);
    general_->LoadBinary(stream, -1);
}

void COHRegistryBase::PrepareRead(const std::string& settingsName, PxXmlNode data)
{
    if (COHSettingsDescriptor* descriptor = FindDescriptor(settingsName))
        descriptor->PrepareRead(data);
}

COHGeneralSettings* COHRegistryBase::CreateGeneralSettings(bool debug, const std::string& prefix)
{
    // A chain whose descriptors declare no general options has no general settings.
    if (general_ == nullptr)
        return nullptr;
    COHGeneralSettings* settings = general_->CreateSettings(debug);
    general_->InitPaths(debug, prefix, settings->SettingsI());
    return settings;
}

COHToolSettings* COHRegistryBase::CreateToolSettings(const std::string& toolName, bool debug)
{
    COHToolSettingsDescriptor* member = FindMember(toolName);
    return member ? member->CreateSettings(debug) : nullptr;
}

COHGeneralSettings* COHRegistryBase::LoadGeneralSettings(CGuByteStream& stream)
{
    // The unique_ptr frees the settings if loading throws; release() then passes them to the
    // caller, who owns them.
    std::unique_ptr<COHGeneralSettings> settings(general_->NewSettings());
    settings->SettingsI().LoadBinary(stream);
    return settings.release();
}

COHToolSettings* COHRegistryBase::LoadToolSettings(CGuByteStream& stream)
{
    // The leading byte is a position in index_. Bytes from 128 up turn negative in the cast and
    // are refused by MemberAt.
    COHToolSettingsDescriptor* member = MemberAt(static_cast<signed char>(stream.ReadUChar()));
    std::unique_ptr<COHToolSettings> settings(member->NewSettings());
    settings->SettingsI().LoadBinary(stream);
    return settings.release();
}

bool COHRegistryBase::GetOptionText(const char* settingsName, const char* optionName, const std::string& text,
                                    COHOptionMediator& mediator, std::string& out)
{
    COHSettingsDescriptor* descriptor = FindDescriptor(settingsName ? settingsName : "");
    if (descriptor == nullptr)
        return false;
    COHOptionDescriptor* optionDescriptor = descriptor->FindOption(optionName ? optionName : "");
    if (optionDescriptor == nullptr)
        return false;
    COHOption* option = nullptr;
    // The mediator refuses a descriptor it does not hold by throwing; here that counts as "no
    // text" and gives false. Other exception types pass through.
    try {
        option = mediator.GetOption(optionDescriptor);
    } catch (const CGiMessageException&) {
        return false;
    }
    if (option == nullptr)
        return false;
    return option->GetText(out);
}
