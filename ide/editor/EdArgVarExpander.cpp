/*
 * Expands the variables of the active editor's file by taking its path and selection end from the
 * view and passing them to ExpandFor, which needs no window and leaves unknown text unchanged.
 */
#include "ide/editor/EdArgVarExpander.h"

#include "ide/editor/EdMfcView.h"

bool EdArgVarExpander::ExpandFor(const Active* active, std::string& text)
{
    if (!active || active->path.empty())
        return false;
    const std::string& path = active->path;
    // "/src/a.c" has its last slash at 4 and gives "a.c" and "/src"; "/a.c" has it at 0 and gives
    // the folder "/"; a bare "a.c" gives ".".
    const size_t slash = path.rfind('/');
    if (text == "$FILE_PATH$") {
        text = path;
    } else if (text == "$FILE_FNAME$") {
        text = slash == std::string::npos ? path : path.substr(slash + 1);
    } else if (text == "$FILE_DIR$") {
        // The folder without its separator, except the root itself.
        text = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    } else if (text == "$CUR_LINE$") {
        text = std::to_string(active->selectionEndLine + 1);
    } else {
        return false;
    }
    return true;
}

bool EdArgVarExpander::Expand(std::string& text)
{
    EdMfcView* view = EdMfcView::ActiveView();
    if (!view)
        return false;
    Active active{view->Document().PathName(), view->Logic().GetSelection().end.line};
    return ExpandFor(&active, text);
}
