/*
 * Adapts an option-library settings object to the configuration's settings interface. The object
 * is owned here, while two further pointers record whether it is tool or general settings, and
 * copying, loading and comparing go through them. Load runs in steps: prepare the data, read it,
 * then update the values against the tool's root settings and the general settings. CompleteLoad
 * upgrades the options afterwards, as a separate step.
 */
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"

// Takes ownership of settings. At most the matching cast gives a pointer, and a null object leaves
// both null, which the methods below check for.
PmiClassicSettings::PmiClassicSettings(PmiConfiguration* configuration, PmiSettingsOwner* owner,
                                       ::COHSettings* settings, COHRegistry* registry)
    : PmiSettings(configuration, owner), settings_(settings), tool_(dynamic_cast<::COHToolSettings*>(settings)),
      general_(dynamic_cast<::COHGeneralSettings*>(settings)), registry_(registry)
{
}

PmiClassicSettings::PmiClassicSettings(PmiConfiguration* configuration, PmiSettingsOwner* owner,
                                       ::COHToolSettings* settings, COHRegistry* registry)
    : PmiClassicSettings(configuration, owner, static_cast<::COHSettings*>(settings), registry)
{
}

PmiClassicSettings::PmiClassicSettings(PmiConfiguration* configuration, PmiSettingsOwner* owner,
                                       ::COHGeneralSettings* settings, COHRegistry* registry)
    : PmiClassicSettings(configuration, owner, static_cast<::COHSettings*>(settings), registry)
{
}

PmiClassicSettings::~PmiClassicSettings() = default;

::COHToolSettings* PmiClassicSettings::COHToolSettings() const { return tool_; }

::COHGeneralSettings* PmiClassicSettings::COHGeneralSettings() const { return general_; }

PmiSettings* PmiClassicSettings::Clone() const
{
    ::COHToolSettings* tool = COHToolSettings();
    if (!tool)
        return nullptr;
    return new PmiClassicSettings(Configuration(), Owner(), tool->Clone(false), registry_);
}

PmiSettings* PmiClassicSettings::CopyFor(PmiConfiguration* configuration) const
{
    // Flavor 0 makes the copy a debug one; other flavors do not. General settings also get the
    // configuration's name as a folder prefix: for a configuration named Debug, CloneFor receives
    // "Debug\".
    const bool debug = configuration->FactoryFlavor() == 0;
    if (::COHGeneralSettings* general = COHGeneralSettings()) {
        ::COHGeneralSettings* copy = general->CloneFor(U2M(configuration->Name()) + "\\");
        copy->SetDebug(debug);
        return new PmiClassicSettings(configuration, Owner(), copy, registry_);
    }
    if (::COHToolSettings* tool = COHToolSettings()) {
        ::COHToolSettings* copy = tool->Clone(true);
        copy->SetDebug(debug);
        return new PmiClassicSettings(configuration, Owner(), copy, registry_);
    }
    return nullptr;
}

void PmiClassicSettings::Store(PxXmlNode data) const
{
    if (settings_)
        settings_->WriteXml(data);
}

void PmiClassicSettings::Load(PxXmlNode data)
{
    if (!settings_)
        return;
    // The registry gets to adjust the XML before ReadXml sees it, and it needs the owner's name to
    // do so; without a configuration or an owner this step is skipped.
    if (registry_ && Configuration() && Owner())
        registry_->PrepareRead(U2M(Configuration()->OwnerName(Owner())), data);
    settings_->ReadXml(data);
    PmiConfiguration* configuration = Configuration();
    PmiSettings* level = configuration ? configuration->FindToolSettings(Owner()) : nullptr;
    const PmiClassicSettings* levelClassic = level ? level->AsClassic() : nullptr;
    const PmiClassicSettings* general = GeneralSettings();
    auto holder = configuration ? configuration->MakeSettingsHolder(L"DUMMY", L"Dummy path") : nullptr;
    auto proxy = configuration ? configuration->MakeSettingsProxy(Owner()) : nullptr;
    // Runs after ReadXml because it works on the values just read. The holder and proxy are
    // temporary and die when Load returns; missing root or general settings are passed as null.
    settings_->UpdateValues(levelClassic ? levelClassic->COHToolSettings() : nullptr,
                            general ? general->COHGeneralSettings() : nullptr, holder.get(), proxy.get());
}

bool PmiClassicSettings::Equal(const PmiSettings* other) const
{
    const PmiClassicSettings* classic = other ? other->AsClassic() : nullptr;
    // Two objects that both lack an option object are unequal too, so IsSameAs is not reached with
    // a null.
    if (!classic || !settings_ || !classic->settings_)
        return false;
    return settings_->IsSameAs(classic->settings_.get());
}

void PmiClassicSettings::CompleteLoad()
{
    if (settings_)
        settings_->UpgradeOptions();
}

PmiClassicSettings* PmiClassicSettings::GeneralSettings() const
{
    PmiConfiguration* configuration = Configuration();
    PmiSettings* general = configuration ? configuration->GeneralSettings() : nullptr;
    return general ? general->AsClassic() : nullptr;
}
