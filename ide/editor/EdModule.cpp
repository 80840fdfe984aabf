// The editor module's entries: the framework loads the library and starts it; the package
// lives from the start to the shut-down.
#include <memory>

#include "common/resources/ResString.h"
#include "ide/editor/EdArgVarExpander.h"
#include "ide/editor/EdInterfaceObjs.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdPositionHistory.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdSplitterWnd.h"
#include "ide/editor/core/EdEditorSettings.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "platform/ModuleExport.h"

namespace {

// The module's static objects: they live from the library's load to its unload, made in
// this order and destroyed in the reverse one.
EdArgVarExpander gArgVarExpander;
EdMfcDocumentCmdHandler gCommands;
EdWndFactory gWndFactory;
EdPositionHistory gHistory;
// The editor component, registered as "scribepad" from the load to the unload.
EdEditorInterfaceObj& gEditor = EdEditorInterfaceObj::Instance();

ResModuleRecord gRecord;

std::unique_ptr<EdPackage>& Package()
{
    static std::unique_ptr<EdPackage> package;
    return package;
}

}  // namespace

ZT_MODULE_ENTRY int IfStartGuiModule()
{
    DbuCheckFrameworkVersion(EdRes::EnglishTexts());
    gRecord = ResModuleRecord{EdRes::EnglishTexts(), EdRes::EnglishTexts()};
    DbuInitResourceModule(gRecord);
    EdRes::RegisterMenus(DbuGetResourceInstance());
    EdGetEditorSettings().Load(IfPersistentStorage::GetGlobalOptionStorage());
    Package() = std::make_unique<EdPackage>();
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule()
{
    // The history's marks go while the editor and the lists their events use still live (the
    // history itself is a static object, destroyed only after those lists at unload).
    gHistory.Clear();
    Package().reset();
    EdGetEditorSettings().Store(IfPersistentStorage::GetGlobalOptionStorage());
    IfGuiResources::RemoveModule(DbuGetResourceInstance());
    DbuExitResourceModule(gRecord);
    return 1;
}
