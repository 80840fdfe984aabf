#pragma once

#include "ide/projectmanager/engine/project/PmiSettings.h"

// The settings of an owner that has nothing to set; stores nothing and equals everything.
class PLANENGINE_API PmiNullSettings : public PmiSettings {
public:
    using PmiSettings::PmiSettings;

    PmiSettings* Clone() const override { return new PmiNullSettings(Configuration(), Owner()); }
    PmiSettings* CopyFor(PmiConfiguration* configuration) const override
    {
        return new PmiNullSettings(configuration, Owner());
    }
    void Store(PxXmlNode) const override {}
    void Load(PxXmlNode) override {}
    bool Equal(const PmiSettings*) const override { return true; }
};
