/*
 * Gives typed access to one settings object by viewing it as its classic, custom or build-action
 * kind and converting its text. The classic accessors return null when the kind does not fit; the
 * other two use the result of the cast unchecked, so callers must know the kind beforehand.
 * Accessors reach the settings through their handle, so a pointer replaced by an override is seen
 * by every accessor of that handle.
 */
#include "ide/projectmanager/engine/project/PmSettings.h"

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmiBuildActionSettings.h"
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"
#include "ide/projectmanager/engine/project/PmiCustomSettings.h"

bool PmSettings::Equal(const PmSettings* other) const
{
    return settings_->Equal(other->settings_);
}

COHSettings* PmSettings::ClassicAccessor::COHSettings() const
{
    PmiClassicSettings* classic = handle_->settings_ ? handle_->settings_->AsClassic() : nullptr;
    return classic ? classic->COHSettings() : nullptr;
}

COHGeneralSettings* PmSettings::ClassicAccessor::COHGeneralSettings() const
{
    PmiClassicSettings* classic = handle_->settings_ ? handle_->settings_->AsClassic() : nullptr;
    return classic ? classic->COHGeneralSettings() : nullptr;
}

namespace {

PmiCustomSettings& Custom(PmiSettings* settings) { return *settings->AsCustom(); }
PmiBuildActionSettings& Action(PmiSettings* settings) { return *settings->AsBuildAction(); }

std::list<std::wstring> Widen(const std::list<std::string>& list)
{
    std::list<std::wstring> wide;
    for (const std::string& s : list)
        wide.push_back(M2U(s));
    return wide;
}

int AppendNarrow(const std::list<std::wstring>& from, std::list<std::string>* to)
{
    const std::list<std::wstring> copy = from;
    for (const std::wstring& s : copy)
        to->push_back(U2M(s));
    // Counts only what was appended: three items added to a list of two give 3, though the list
    // then holds five.
    return static_cast<int>(copy.size());
}

}  // namespace

std::string PmSettings::CustomAccessor::Extensions() const { return U2M(Custom(handle_->settings_).extensions); }
std::string PmSettings::CustomAccessor::CommandLine() const { return U2M(Custom(handle_->settings_).commandLine); }

void PmSettings::CustomAccessor::SetExtensions(const std::string& extensions)
{
    Custom(handle_->settings_).extensions = M2U(extensions);
}

void PmSettings::CustomAccessor::SetCommandLine(const std::string& commandLine)
{
    Custom(handle_->settings_).commandLine = M2U(commandLine);
}

void PmSettings::CustomAccessor::SetOutputs(const std::list<std::string>& outputs)
{
    // Replaces the whole list; earlier outputs are not kept.
    Custom(handle_->settings_).outputs = Widen(outputs);
}

void PmSettings::CustomAccessor::SetDependencies(const std::list<std::string>& inputs)
{
    // Fills the same list that GetInputs reads.
    Custom(handle_->settings_).inputs = Widen(inputs);
}

int PmSettings::CustomAccessor::GetOutputs(std::list<std::string>* outputs) const
{
    return AppendNarrow(Custom(handle_->settings_).outputs, outputs);
}

int PmSettings::CustomAccessor::GetInputs(std::list<std::string>* inputs) const
{
    return AppendNarrow(Custom(handle_->settings_).inputs, inputs);
}

void PmSettings::CustomAccessor::CreateOverride()
{
    // The handle drops the original without deleting it and owns the clone from here on, so later
    // setters leave the original unchanged. A second call before commit or revoke would lose the
    // first clone.
    handle_->settings_ = handle_->settings_->AsCustom()->Clone();
}

void PmSettings::CustomAccessor::RevokeOverride()
{
    // Deletes whatever the handle holds, so call it only while the override is still private, not
    // after a configuration has taken it. The handle ends up empty and does not return to the
    // original settings.
    delete handle_->settings_;
    handle_->settings_ = nullptr;
}

std::string PmSettings::BuildActionAccessor::PreBuild() const { return U2M(Action(handle_->settings_).preBuild); }
std::string PmSettings::BuildActionAccessor::PostBuild() const { return U2M(Action(handle_->settings_).postBuild); }

void PmSettings::BuildActionAccessor::SetPreBuild(const std::string& command)
{
    Action(handle_->settings_).preBuild = M2U(command);
}

void PmSettings::BuildActionAccessor::SetPostBuild(const std::string& command)
{
    Action(handle_->settings_).postBuild = M2U(command);
}

void PmSettings::BuildActionAccessor::CreateOverride()
{
    // From here SetPreBuild and SetPostBuild change the private clone, under the same ownership
    // rule as for custom settings.
    handle_->settings_ = handle_->settings_->AsBuildAction()->Clone();
}

void PmSettings::BuildActionAccessor::RevokeOverride()
{
    delete handle_->settings_;
    handle_->settings_ = nullptr;
}
