/*
 * Registers the library's text table with the resource system during static initialization,
 * withdraws it during static destruction, and reads single texts back by id. The registration
 * hangs on the static object gStartUp, so IfGuiString relies on the static initialization of this
 * file having run.
 */
#include "ide/framework/gui/IfGuiStrings.h"

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {IDS_IF_OPTIONS_CAPTION, "Options"},
    {IDS_IF_DRAG_HINT, "Drop on a window to add a tab, beside it to dock; hold Ctrl to float"},
    {IDS_IF_HELP_NO_SEARCH, "Help search is not available."},
    {IDS_IF_HELP_NO_FILES, "Help is not available."},
    {IDS_IF_HELP_NO_TOPIC, "No help is available for this item."},
    {IDS_IF_MORE_WINDOWS, "More Windows..."},
    {IDS_IF_CLOSE_TAB, "&Close"},
    {IDS_IF_CLOSE_ALL, "Close &All"},
    {IDS_IF_CLOSE_ALL_BUT, "Close All &But %1%"},
    {IDS_IF_ALL_FILES, "All Files (*.*)|*.*"},
    {IDS_IF_CANCEL, "Cancel"},
    {IDS_IF_CONTINUE, "&Continue"},
    {IDS_IF_DONT_SHOW, "Don't show this message again"},
    {IDS_IF_DONT_TELL, "Don't tell me again"},
    {IDS_IF_HELP, "&Help"},
    {IDS_IF_IGNORE, "&Ignore"},
    {IDS_IF_SKIP, "&Skip"},
    {IDS_IF_NO, "&No"},
    {IDS_IF_NO_TO_ALL, "No to A&ll"},
    {IDS_IF_OK, "OK"},
    {IDS_IF_RETRY, "&Retry"},
    {IDS_IF_BUTTON14, "&Skip"},
    {IDS_IF_BUTTON15, "Skip &All"},
    {IDS_IF_TRY_AGAIN, "&Try Again"},
    {IDS_IF_YES, "&Yes"},
    {IDS_IF_YES_TO_ALL, "Yes to &All"},
    {IDS_IF_REPORT, "Re&port"},
    {IDS_IF_DONT_ASK, "Don't ask me again"},
    {IDS_IF_ABORT, "&Abort"},
};
// gTexts and gRecord are defined before gStartUp because statics of one file are built in order
// and destroyed in reverse: both exist when StartUp registers them and still exist when its
// destructor hands the record back.
const ResStringTable gTexts(kTexts);
ResModuleRecord gRecord;

// The library's start-up as every module of the system does it: its generation reported and
// its language resources registered.
struct StartUp {
    StartUp()
    {
        DbuCheckFrameworkVersion(&gTexts);
        gRecord = ResModuleRecord{&gTexts, &gTexts};
        DbuInitResourceModule(gRecord);
    }
    ~StartUp() { DbuExitResourceModule(gRecord); }
} gStartUp;

}  // namespace

std::string IfGuiString(unsigned id) { return ResString(id); }
