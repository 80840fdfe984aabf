/*
 * Keeps the process-wide table of window factories by name, which constructors and destructors
 * maintain and Find reads. Dock window factories also pass their stored position and title on to
 * the desktop, under their own name as the key.
 */
#include "ide/framework/gui/IfPersistentWndFactory.h"

#include <map>

#include "ide/framework/gui/IfDesktop.h"

namespace {

// Built on first use, so a factory that is itself a static object can register during start-up,
// and the map outlives it at exit. The pointers are not owned.
std::map<std::string, IfPersistentWndFactory*>& Factories()
{
    static std::map<std::string, IfPersistentWndFactory*> factories;
    return factories;
}

}  // namespace

IfPersistentWndFactory::IfPersistentWndFactory(const std::string& name, const std::string& displayName)
    : name_(name), displayName_(displayName)
{
    Factories()[name_] = this;
}

IfPersistentWndFactory::~IfPersistentWndFactory() { Factories().erase(name_); }

IfPersistentWndFactory* IfPersistentWndFactory::Find(const std::string& name)
{
    auto found = Factories().find(name);
    return found == Factories().end() ? nullptr : found->second;
}

bool IfPersistentDockWndFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point)
{
    // The section is fetched at each call, so the position follows the desktop's current one.
    return IfReadPreferedPosition(IfDesktop::Instance().GetCurrentStaticSection(), Name(), position, partners, point);
}

void IfPersistentDockWndFactory::SetPreferedPosition(IfPreferedPos position, const std::list<std::string>& partners, const IfPoint& point)
{
    IfWritePreferedPosition(IfDesktop::Instance().GetCurrentStaticSection(), Name(), position, partners, point);
}

void IfPersistentDockWndFactory::SetWindowTitle(const std::string& title) { IfDesktop::Instance().SetWindowTitle(Name(), title); }
