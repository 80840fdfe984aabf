// The library entries of a project converter: projconv, or projconvlib when built with
// PROJCONV_LIBRARY. The engine loads the library by path, asks its interface version, takes
// converter objects and deletes each before it unloads the library.
#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "ide/targetdesc/projconv/ProjconvOptionSets.h"
#include "ide/targetdesc/projconv/ProjconvYtd.h"
#include "platform/ModuleExport.h"
#include "platform/Reporter.h"

namespace {

#ifdef PROJCONV_LIBRARY
constexpr bool kLibrary = true;
#else
constexpr bool kLibrary = false;
#endif

// The library from load to unload. A compiler option set whose first step ran without the
// later ones is an internal fault of the library, told at unload through the reporter: a box
// at that moment would block the engine's thread, and benchbuild has no one to answer it.
class Library {
public:
    Library() : texts_(std::span<const ResStringEntry>()) { DbuCheckFrameworkVersion(&texts_); }
    ~Library()
    {
        const projconv::CompilerSteps& steps = projconv::CompilerStepsDone();
        if (!steps.common)
            return;
        for (bool done : {steps.warningsAreErrors, steps.runtimeInfo}) {
            if (!done)
                platform::ShowPrompt({"INTERNAL ERROR: Common Compiler options not initialized properly.", "",
                                      platform::Reporter::Buttons::Ok, platform::Reporter::Icon::Error, 0});
        }
    }
    projconv::CYtd* last = nullptr;

private:
    ResStringTable texts_;
};

Library gLibrary;

}  // namespace

ZT_MODULE_ENTRY int YtdInterfaceVersion() { return kYtdInterfaceVersion; }

ZT_MODULE_ENTRY YtdBase* CreateYtdDLL()
{
    gLibrary.last = new projconv::CYtd(kLibrary);
    return gLibrary.last;
}

// The help entries answer through the last object made; the engine calls them only while it
// holds that object.
ZT_MODULE_ENTRY bool SupportsContextHelp() { return gLibrary.last != nullptr && gLibrary.last->SupportsContextHelp(); }
ZT_MODULE_ENTRY int GetHelpId(int id) { return gLibrary.last != nullptr ? gLibrary.last->GetHelpId(id) : 0; }
