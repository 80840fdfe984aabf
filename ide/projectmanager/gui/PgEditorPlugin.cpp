/*
 * Puts the project manager's commands into the context menu of one editor view. The constructor
 * asks the given object for its view interface and attaches itself there; the destructor detaches
 * and gives the reference back. For a menu, the click position is turned into a word and a line of
 * text, and these choose the entries' texts and one of the commands.
 */
#include "ide/projectmanager/gui/PgEditorPlugin.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSourceDriver.h"

namespace {

void Fill(EdContextMenuItem& item, uint32_t id, const std::string& text)
{
    item = EdContextMenuItem();
    item.id = id;
    // strncpy leaves the last byte of the buffer alone, so the reset above is what ends a text
    // that fills it; a longer text is cut.
    std::strncpy(item.text, text.c_str(), sizeof item.text - 1);
}

void Separator(EdContextMenuItem& item)
{
    item = EdContextMenuItem();
    item.kind = 1;
}

}  // namespace

PgEditorViewPlugIn::PgEditorViewPlugIn(PgSrcDriver& owner, IfUnknown* view) : owner_(owner), object_(view)
{
    if (view)
        view_ = static_cast<IEditorView*>(view->QueryInterface(IfEditorViewCLSID()));
    if (view_)
        view_->AddPlugIn(this);
}

PgEditorViewPlugIn::~PgEditorViewPlugIn()
{
    if (!view_)
        return;
    // The view has to drop its pointer to this object before the reference to the view is given
    // up.
    view_->RemovePlugIn(this);
    view_->Release();
}

void* PgEditorViewPlugIn::QueryInterface(const IfGuid& iid)
{
    return iid == IfEditorViewPlugInCLSID() ? static_cast<IEditorViewPlugIn*>(this) : nullptr;
}

// The caller's array needs room for nine items: four in any case, and five more (a separator and
// four commands) when source control is in use. On a missing argument or view, count stays as it
// was.
void PgEditorViewPlugIn::GetContextMenuItems(IfUnknown*, const EdIfPos* position, uint16_t* count, EdContextMenuItem* items)
{
    if (!position || !count || !items || !view_)
        return;
    const std::string word = PgSrcDriver::SymbolAt(view_, *position);
    Separator(items[0]);
    const std::string include = PgSrcDriver::IncludeName(PgSrcDriver::LineText(*view_, position->line));
    if (!include.empty())
        Fill(items[1], PgSrcDriver::kCmdOpenInclude, ResFormatStr(ResFormat(PgRes::kStrOpenIncludeEntry) % include));
    else
        Fill(items[1], PgSrcDriver::kCmdOpenCounterpart, ResString(PgRes::kStrCounterpartEntry));
    Separator(items[2]);
    Fill(items[3], PgSrcDriver::kCmdGoToDefinition,
         word.empty() ? ResString(PgRes::kStrGoToDefinitionEntry)
                      : ResFormatStr(ResFormat(PgRes::kStrGoToDefinitionOfEntry) % word));
    *count = 4;
    if (!PgIsSourceControlInUse())
        return;
    Separator(items[4]);
    const std::pair<uint32_t, unsigned> control[] = {
        {33902, PgRes::kStrSccEntry1}, {33903, PgRes::kStrSccEntry2}, {33908, PgRes::kStrSccEntry3}, {33904, PgRes::kStrSccEntry4}};
    for (size_t i = 0; i < 4; ++i)
        Fill(items[5 + i], control[i].first, ResString(control[i].second));
    *count = 9;
}
