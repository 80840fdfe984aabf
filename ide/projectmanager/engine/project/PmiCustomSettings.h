#pragma once
#include <list>
#include <string>

#include "ide/projectmanager/engine/project/PmiSettings.h"

// The settings of the custom tool: which extensions it takes, its command line, and the files
// it reads and writes.
class PLANENGINE_API PmiCustomSettings : public PmiSettings {
public:
    using PmiSettings::PmiSettings;
    PmiCustomSettings(const PmiCustomSettings& source, PmiConfiguration* configuration, PmiSettingsOwner* owner);

    PmiCustomSettings* AsCustom() override { return this; }
    const PmiCustomSettings* AsCustom() const override { return this; }
    PmiSettings* Clone() const override;
    PmiSettings* CopyFor(PmiConfiguration* configuration) const override;
    void Store(PxXmlNode data) const override;
    void Load(PxXmlNode data) override;
    bool Equal(const PmiSettings* other) const override;

    std::wstring extensions;
    std::wstring commandLine;
    std::list<std::wstring> inputs;
    std::list<std::wstring> outputs;
};
