/*
 * Picks the framework's services or a local fallback once per module; the fallback's string search
 * covers only the handle it was given.
 */
#include "common/resources/ResFrameworkServices.h"

std::optional<std::string> ResDefaultFrameworkServices::ClassLibraryLoadString(unsigned id) const {
    if (resources_ == nullptr)
        return std::nullopt;
    std::optional<std::string_view> text = resources_->FindString(id);
    if (!text)
        return std::nullopt;
    return std::string(*text);
}

ResFrameworkServices& ResCurrentFrameworkServices() {
    static ResFrameworkServices* const services = [] {
        // A weak function that nothing defines has a null address, so it is tested before the
        // call.
        ResFrameworkServices* framework = IfResourceFrameworkServices ? IfResourceFrameworkServices() : nullptr;
        if (framework != nullptr)
            return framework;
        static ResDefaultFrameworkServices defaults;
        return static_cast<ResFrameworkServices*>(&defaults);
    }();
    return *services;
}
