/*
 * Answers a key from its own map of overrides first and from an optional configuration second.
 * SetValue, Clear and ClearAll touch the map alone, so clearing a key brings the configuration's
 * answer back. The configuration is held by plain pointer and must live as long as lookups may
 * reach it.
 */
#include "ide/projectmanager/engine/project/PmSimpleGeneralSettingsProvider.h"

#include <map>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"

struct PmSimpleGeneralSettingsProvider::Body {
    std::map<std::string, std::string> values;
    PmiConfiguration* fallback = nullptr;
};

PmSimpleGeneralSettingsProvider::PmSimpleGeneralSettingsProvider() : body_(std::make_unique<Body>()) {}

PmSimpleGeneralSettingsProvider::PmSimpleGeneralSettingsProvider(const PmConfiguration& configuration)
    : PmSimpleGeneralSettingsProvider()
{
    body_->fallback = configuration.Imp();
}

PmSimpleGeneralSettingsProvider::~PmSimpleGeneralSettingsProvider() = default;

void PmSimpleGeneralSettingsProvider::SetConfig(const PmConfiguration& configuration)
{
    body_->fallback = configuration.Imp();
}

void PmSimpleGeneralSettingsProvider::SetValue(const std::string& key, const std::string& value)
{
    body_->values[key] = value;
}

void PmSimpleGeneralSettingsProvider::Clear(const std::string& key) { body_->values.erase(key); }
void PmSimpleGeneralSettingsProvider::ClearAll() { body_->values.clear(); }

bool PmSimpleGeneralSettingsProvider::GetValue(const std::string& key, std::string* value) const
{
    auto it = body_->values.find(key);
    // An override of empty text still counts as found and hides the configuration's value.
    if (it != body_->values.end()) {
        *value = it->second;
        return true;
    }
    // With no configuration set, a key without an override gives false and leaves the value
    // untouched.
    return body_->fallback && body_->fallback->GetValue(key, value);
}
