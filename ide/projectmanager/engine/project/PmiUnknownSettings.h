#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/project/PmiSettings.h"

// What the project file holds for an owner the installed tool chain does not have, kept as an
// element tree so that saving writes it back unchanged.
class PLANENGINE_API PmiUnknownSettings : public PmiSettings {
public:
    struct Element {
        std::string name;
        std::string value;
        std::vector<std::unique_ptr<Element>> children;
    };

    PmiUnknownSettings(PmiConfiguration* configuration, PmiSettingsOwner* owner);

    PmiSettings* Clone() const override;
    PmiSettings* CopyFor(PmiConfiguration* configuration) const override;
    void Store(PxXmlNode data) const override;
    // Appends the data element's children to the tree.
    void Load(PxXmlNode data) override;
    bool Equal(const PmiSettings*) const override { return true; }

    const Element& Root() const { return *root_; }

private:
    std::unique_ptr<Element> root_;
};
