#include "ide/editor/EdPositionHistory.h"

#include "ide/editor/EdInterfaceObjs.h"
#include "ide/editor/EdMfcView.h"

HistoryEdPos::~HistoryEdPos()
{
    if (mark)
        EdEditorInterfaceObj::Instance().DeleteMark(mark);
}

EdPositionHistory::Handle EdPositionHistory::CapturePosition()
{
    auto entry = std::make_shared<HistoryEdPos>();
    EdEditorInterfaceObj& editor = EdEditorInterfaceObj::Instance();
    IfUnknown* unknown = nullptr;
    if (editor.GetView(0, nullptr, &unknown) != EdStatus::kOk || !unknown)
        return entry;
    auto* view = static_cast<EdViewInterfaceObj*>(unknown->QueryInterface(IfEditorViewCLSID()));
    char path[260] = {};
    // An untitled document has no name to find it again by.
    if (!view || view->GetFileName(path, sizeof path) != EdStatus::kOk || path[0] == '\0')
        return entry;
    // The selection's end (the caret without a selection), in the narrow columns a mark counts:
    // the view's selection reports display columns, in which a tab is wider.
    EdAbstractViewW& logic = view->View().Logic();
    const EdDisplayPos end = logic.DisplayToNarrow(logic.GetSelection().end);
    const EdIfPos at{static_cast<int32_t>(end.line) + 1, static_cast<int32_t>(end.column) + 1};
    EdTextMark* mark = nullptr;
    if (editor.CreateMark(path, &at, &at, 0, &mark) == EdStatus::kOk)
        entry->mark = mark;
    return entry;
}

void EdPositionHistory::GoToPosition(const Handle& position)
{
    if (position && position->mark)
        EdEditorInterfaceObj::Instance().ShowMark(position->mark, 1);
}
