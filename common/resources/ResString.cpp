/*
 * Gives the module one shared ResModuleState and forwards the free functions to it. The start-up
 * calls fill that state and the string functions read it; ResString and ResWString turn a failed
 * lookup into a visible marker instead of reporting it.
 */
#include "common/resources/ResString.h"

#include "common/resources/ResModuleState.h"
#include "platform/TextConversion.h"

ResModuleState& DbuModuleResourceState() {
    // Built at the first call, so static initialisers in other files can already use it.
    static ResModuleState state;
    return state;
}

bool LoadResourceString(unsigned id, std::string& text) {
    return DbuModuleResourceState().LoadResourceString(id, text);
}

std::string ResString(unsigned id) {
    std::string text;
    // A string that exists but is empty counts as found and comes back empty, not as the marker.
    if (!LoadResourceString(id, text))
        return kResNotFound;
    return text;
}

// Derived from the narrow text, so both forms of a string always agree.
std::wstring ResWString(unsigned id) {
    std::string text;
    if (!LoadResourceString(id, text))
        return kResNotFoundW;
    return IfM2U(text);
}

ResHandle DbuGetResourceInstance() {
    return DbuModuleResourceState().GetResourceInstance();
}

void DbuCheckFrameworkVersion(ResHandle instance) {
    DbuModuleResourceState().CheckFrameworkVersion(instance);
}

std::unique_ptr<ResLanguageFile> DbuLoadLanguageResourceModule(const std::string& modulePath) {
    return DbuModuleResourceState().LoadLanguageResourceModule(modulePath);
}

void DbuInitResourceModule(ResModuleRecord& record) {
    DbuModuleResourceState().InitResourceModule(record);
}

void DbuExitResourceModule(ResModuleRecord& record) {
    DbuModuleResourceState().ExitResourceModule(record);
}

void DbuInitModuleResources() {
    DbuModuleResourceState().InitModuleResources();
}
