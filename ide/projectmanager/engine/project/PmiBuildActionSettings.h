/*
 * Holds two command lines as plain public strings behind the common settings interface, so build
 * actions can be cloned, stored and compared like tool settings.
 */
#pragma once
#include <string>

#include "ide/projectmanager/engine/project/PmiSettings.h"

// The commands run before and after a configuration's build.
class PLANENGINE_API PmiBuildActionSettings : public PmiSettings {
public:
    using PmiSettings::PmiSettings;
    // Takes the commands from source but the configuration and owner from the arguments, which
    // lets CopyFor retarget a copy.
    PmiBuildActionSettings(const PmiBuildActionSettings& source, PmiConfiguration* configuration,
                           PmiSettingsOwner* owner);

    PmiBuildActionSettings* AsBuildAction() override { return this; }
    const PmiBuildActionSettings* AsBuildAction() const override { return this; }
    PmiSettings* Clone() const override;
    PmiSettings* CopyFor(PmiConfiguration* configuration) const override;
    void Store(PxXmlNode data) const override;
    void Load(PxXmlNode data) override;
    bool Equal(const PmiSettings* other) const override;

    std::wstring preBuild;
    std::wstring postBuild;
};
