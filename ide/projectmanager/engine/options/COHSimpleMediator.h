#pragma once
#include <set>
#include <string>

#include "ide/projectmanager/engine/options/COHOptionMediatorBase.h"

class GeneralSettingsProxy;
class COHToolSettings;

// The mediator of one run: options from the first settings, then the second, then the
// further general settings of the proxy, then the general settings. Every option it hands out
// is brought up to date once (its Update with this mediator).
class COHSimpleMediator : public COHOptionMediatorBase {
public:
    COHSimpleMediator(const COHSettings* first, const COHSettings* second, const COHGeneralSettings* general,
                      COHSettingsHolder* holder, GeneralSettingsProxy* proxy);

    COHOption* GetOption(const COHOptionDescriptor* descriptor) override;
    void RegisterOption(COHOption* option);

private:
    std::set<std::string> registered_;
    GeneralSettingsProxy* proxy_;
};
