/*
 * Builds the by-value lookup on the virtual two-argument one that providers implement.
 */
#include "ide/projectmanager/engine/project/PmGeneralSettingsProvider.h"

std::string PmGeneralSettingsProvider::GetValue(const std::string& key) const
{
    std::string value;
    return GetValue(key, &value) ? value : std::string();
}
