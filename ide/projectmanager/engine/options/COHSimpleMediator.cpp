/*
 * Finds options across several settings objects and works out the linker's output file. The base
 * keeps option containers in the order they were added, and the first one that knows a descriptor
 * wins. GetOption widens that search to the proxy and the general settings, then hands the hit to
 * RegisterOption, which updates it on first use. GetOutputFile builds a short-lived
 * COHSimpleMediator over the settings of the linker that GetLinkerCategory picks.
 */
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"

#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/COHOption.h"
#include "ide/projectmanager/engine/options/COHOptionDescriptor.h"
#include "ide/projectmanager/engine/options/COHSettings.h"

COHOptionMediatorBase::COHOptionMediatorBase(const COHGeneralSettings* general, COHSettingsHolder* holder)
    : general_(general), holder_(holder)
{
    containers_.reserve(8);
}

void COHOptionMediatorBase::AddSettings(COHSettings* settings)
{
    // Null settings are skipped, so a caller may pass null for a part it lacks. The container is
    // kept as a plain pointer, so the settings must outlive the mediator.
    if (settings != nullptr)
        containers_.push_back(&settings->OptionContainer());
}

COHOption* COHOptionMediatorBase::FindOption(const COHOptionDescriptor* descriptor) const
{
    for (COHOptionContainer* container : containers_) {
        if (COHOption* option = container->FindOption(descriptor))
            return option;
    }
    return nullptr;
}

std::string COHOptionMediatorBase::GetLinkerCategory() const
{
    // The order is the precedence: with settings for both JOINEX and PACKO the result is JOINEX.
    for (const char* name : {"MERGEX", "JOINEX", "STOWO", "PACKO"}) {
        if (holder_->GetToolSettings(name) != nullptr)
            return name;
    }
    return "No linker";
}

std::string COHOptionMediatorBase::GetOutputFile() const
{
    std::string category = GetLinkerCategory();
    COHToolSettings* settings = holder_->GetToolSettings(category);
    std::string out;
    if (settings != nullptr)
        GetOutputFile(out, category, settings);
    return out;
}

void COHOptionMediatorBase::GetOutputFile(std::string& out, const std::string&, const COHToolSettings* settings) const
{
    COHSimpleMediator mediator(settings, settings, general_, holder_, nullptr);
    settings->GetOutputOptionValue(out, &mediator);
}

COHSimpleMediator::COHSimpleMediator(const COHSettings* first, const COHSettings* second,
                                     const COHGeneralSettings* general, COHSettingsHolder* holder,
                                     GeneralSettingsProxy* proxy)
    : COHOptionMediatorBase(general, holder), proxy_(proxy)
{
    AddSettings(const_cast<COHSettings*>(first));
    AddSettings(const_cast<COHSettings*>(second));
}

COHOption* COHSimpleMediator::GetOption(const COHOptionDescriptor* descriptor)
{
    COHOption* option = FindOption(descriptor);
    if (option == nullptr && proxy_ != nullptr)
        option = proxy_->FindOption(descriptor);
    if (option == nullptr && General() != nullptr)
        option = const_cast<COHGeneralSettings*>(General())->OptionContainer().FindOption(descriptor);
    if (option == nullptr)
        ThrowMessageException("Unknown option: " + descriptor->GetName());
    RegisterOption(option);
    return option;
}

void COHSimpleMediator::RegisterOption(COHOption* option)
{
    // The name enters the set before Update runs, so an Update that asks for the same option again
    // gets it back at once instead of recursing without end.
    if (registered_.insert(option->GetDescriptor()->GetName()).second)
        option->Update(*this);
}
