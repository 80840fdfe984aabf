/*
 * Copies, saves, loads and compares the two build commands of a configuration. Clone and CopyFor
 * share one copying constructor and differ in the configuration the copy is tied to. Both return a
 * new object that the caller has to own. Store and Load use the same two keys and convert the text
 * in opposite directions.
 */
#include "ide/projectmanager/engine/project/PmiBuildActionSettings.h"

#include "ide/projectmanager/engine/PmiPaths.h"

PmiBuildActionSettings::PmiBuildActionSettings(const PmiBuildActionSettings& source, PmiConfiguration* configuration,
                                               PmiSettingsOwner* owner)
    : PmiSettings(configuration, owner), preBuild(source.preBuild), postBuild(source.postBuild)
{
}

PmiSettings* PmiBuildActionSettings::Clone() const
{
    return new PmiBuildActionSettings(*this, Configuration(), Owner());
}

PmiSettings* PmiBuildActionSettings::CopyFor(PmiConfiguration* configuration) const
{
    return new PmiBuildActionSettings(*this, configuration, Owner());
}

void PmiBuildActionSettings::Store(PxXmlNode data) const
{
    data.AddValue("prebuild", U2M(preBuild));
    data.AddValue("postbuild", U2M(postBuild));
}

void PmiBuildActionSettings::Load(PxXmlNode data)
{
    std::string pre, post;
    data.GetValue("prebuild", pre);
    data.GetValue("postbuild", post);
    preBuild = M2U(pre);
    postBuild = M2U(post);
}

bool PmiBuildActionSettings::Equal(const PmiSettings* other) const
{
    // Null, or settings of another kind, give a null action and so compare as unequal.
    const PmiBuildActionSettings* action = other ? other->AsBuildAction() : nullptr;
    return action && preBuild == action->preBuild && postBuild == action->postBuild;
}
