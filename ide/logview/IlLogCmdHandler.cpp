/*
 * Carries out the log module's commands that need no window. Next and Previous ask the current
 * view's model for a line and select its rows; an id not handled here goes to the log server,
 * which opens the window recorded under it.
 */
#include "ide/logview/IlLogCmdHandler.h"

#include "common/resources/ResString.h"
#include "ide/logview/IlLogServer.h"
#include "ide/logview/IlLogView.h"
#include "ide/logview/IlResources.h"

ResHandle IlLogCmdHandler::ModuleInstance() const { return DbuGetResourceInstance(); }

bool IlLogCmdHandler::StepMessage(bool forward)
{
    IlLogView* view = IlLogView::Current();
    if (!view || !view->List())
        return false;
    IlMfcLogCtrl& list = *view->List();
    int line = -1;
    if (!(forward ? list.Model().NextMessageLine(line) : list.Model().PreviousMessageLine(line)))
        return false;
    int first = -1, last = -1;
    // A line whose text is empty has no rows, so there is nothing to select.
    if (!list.RowsOfLine(line, first, last))
        return false;
    list.SelectRows(first, last);
    return true;
}

bool IlLogCmdHandler::OnCmdMsg(uint32_t id)
{
    switch (id) {
    // The command counts as handled even when there was no message to step to.
    case IlRes::kCmdNextMessage: StepMessage(true); return true;
    case IlRes::kCmdPreviousMessage: StepMessage(false); return true;
    case IlRes::kCmdNothing: return true;
    default: return server_.OnViewCommand(id);
    }
}

