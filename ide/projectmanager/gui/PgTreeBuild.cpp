#include "ide/projectmanager/gui/PgTreeBuild.h"

#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/gui/IDebugger.h"
#include "ide/projectmanager/gui/PgBuilder.h"

// The tree's builds go through the IDE's builder, which prepares them (ends a debug session,
// saves as the options say) and follows them to their end.
namespace PgTreeBuild {

bool IsIdle() { return PgBuilder::Instance().IsIdle(); }

bool IsDebugging()
{
    IfUnknown* component = IfComponentRegistry::Lookup(kDebuggerComponentName);
    auto* debugger = component ? static_cast<IDebugger*>(component->QueryInterface(kIDebuggerIID)) : nullptr;
    if (!debugger)
        return false;
    const bool active = debugger->IsSessionActive();
    debugger->Release();
    return active;
}

void CompileNode(const PmNode& node, PmConfiguration* configuration)
{
    PgBuilder::Instance().CompileNode(node, configuration);
}

void CompileFiles(const std::vector<std::string>& paths, PmConfiguration* configuration)
{
    PgBuilder::Instance().CompileFiles(paths, configuration);
}

void Make(const std::vector<PmConfiguration*>& configurations) { PgBuilder::Instance().Make(configurations); }
void Clean(const std::vector<PmConfiguration*>& configurations) { PgBuilder::Instance().Clean(configurations); }
void BuildAll(const std::vector<PmConfiguration*>& configurations) { PgBuilder::Instance().BuildAll(configurations); }

}  // namespace PgTreeBuild
