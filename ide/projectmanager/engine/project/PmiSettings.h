#pragma once

#include "ide/projectmanager/engine/PmExport.h"
#include "platform/xmlkit/PxXmlNode.h"

class PmiBuildActionSettings;
class PmiClassicSettings;
class PmiConfiguration;
class PmiCustomSettings;
class PmiSettingsOwner;

// The settings of one tool (or debugger) of a configuration, at configuration level or on one
// group or file. Five kinds: classic settings over the option library, custom-tool settings,
// build-action settings, null settings for owners with nothing to set, and unknown settings that
// keep what the project file holds for an owner the installed tool chain does not have.
class PLANENGINE_API PmiSettings {
public:
    PmiSettings(PmiConfiguration* configuration, PmiSettingsOwner* owner)
        : configuration_(configuration), owner_(owner) {}
    PmiSettings(const PmiSettings&) = delete;
    PmiSettings& operator=(const PmiSettings&) = delete;
    virtual ~PmiSettings() = default;

    virtual PmiClassicSettings* AsClassic() { return nullptr; }
    virtual const PmiClassicSettings* AsClassic() const { return nullptr; }
    virtual PmiCustomSettings* AsCustom() { return nullptr; }
    virtual const PmiCustomSettings* AsCustom() const { return nullptr; }
    virtual PmiBuildActionSettings* AsBuildAction() { return nullptr; }
    virtual const PmiBuildActionSettings* AsBuildAction() const { return nullptr; }

    // A new object of the same kind, configuration and owner (the caller owns it); null where
    // the kind has no such copy.
    virtual PmiSettings* Clone() const = 0;
    // A new object of the same kind and owner for another configuration.
    virtual PmiSettings* CopyFor(PmiConfiguration* configuration) const = 0;
    // Into and from the tool's "data" element of the project file.
    virtual void Store(PxXmlNode data) const = 0;
    virtual void Load(PxXmlNode data) = 0;
    virtual bool Equal(const PmiSettings* other) const = 0;
    // After the whole project was read.
    virtual void CompleteLoad() {}

    PmiConfiguration* Configuration() const { return configuration_; }
    PmiSettingsOwner* Owner() const { return owner_; }

private:
    PmiConfiguration* configuration_;
    PmiSettingsOwner* owner_;
};
