/*
 * Collects the option container of each added settings object, in the order of the AddSettings
 * calls, and answers a descriptor with the first option found in them, or with null.
 */
#include "ide/projectmanager/engine/COHOptionMediatorBase.h"

COHOptionMediatorBase::COHOptionMediatorBase(const COHGeneralSettings& general, const COHSettingsHolder& holder)
    : general_(general), holder_(holder)
{
    containers_.reserve(8);
}

void COHOptionMediatorBase::AddSettings(COHSettings* settings) { containers_.push_back(&settings->GetOptionContainer()); }

COHOption* COHOptionMediatorBase::FindOption(const COHOptionDescriptor* descriptor) const
{
    for (COHOptionContainer* container : containers_) {
        if (COHOption* option = container->FindOption(descriptor))
            return option;
    }
    return nullptr;
}
