#pragma once
#include <memory>

#include "ide/projectmanager/engine/project/PmiSettings.h"

class COHGeneralSettings;
class COHRegistry;
class COHSettings;
class COHToolSettings;

// Settings over an option-library settings object (tool settings or general settings), made by
// the tool's settings descriptor; owns that object.
class PLANENGINE_API PmiClassicSettings : public PmiSettings {
public:
    PmiClassicSettings(PmiConfiguration* configuration, PmiSettingsOwner* owner, ::COHSettings* settings,
                       COHRegistry* registry);
    PmiClassicSettings(PmiConfiguration* configuration, PmiSettingsOwner* owner, ::COHToolSettings* settings,
                       COHRegistry* registry);
    PmiClassicSettings(PmiConfiguration* configuration, PmiSettingsOwner* owner, ::COHGeneralSettings* settings,
                       COHRegistry* registry);
    ~PmiClassicSettings() override;

    PmiClassicSettings* AsClassic() override { return this; }
    const PmiClassicSettings* AsClassic() const override { return this; }
    // Null for general settings, which are never overridden on a node.
    PmiSettings* Clone() const override;
    PmiSettings* CopyFor(PmiConfiguration* configuration) const override;
    void Store(PxXmlNode data) const override;
    void Load(PxXmlNode data) override;
    bool Equal(const PmiSettings* other) const override;
    void CompleteLoad() override;

    ::COHSettings* COHSettings() const { return settings_.get(); }
    ::COHToolSettings* COHToolSettings() const;
    ::COHGeneralSettings* COHGeneralSettings() const;
    COHRegistry* Registry() const { return registry_; }
    // The configuration's general settings.
    PmiClassicSettings* GeneralSettings() const;

private:
    std::unique_ptr<::COHSettings> settings_;
    // What settings_ is, found once: every output name of a build asks.
    ::COHToolSettings* tool_;
    ::COHGeneralSettings* general_;
    COHRegistry* registry_;
};
