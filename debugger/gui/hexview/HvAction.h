#pragma once
#include <cstdint>

#include "common/winutil/YuAction.h"
#include "debugger/gui/hexview/HvGroupAccessor.h"
#include "debugger/gui/hexview/HvPosition.h"

class HvAbstractDoc;
class HvAbstractView;

// The base of every hex-view edit: it records the view's selection and layout when it is made,
// works at the lower end of that selection, and brackets each run so that the view redraws the
// old and the new selection and ignores the document's change events of its own edit.
class HvAction : public YuAction<HvAbstractView> {
public:
    HvAction(HvAbstractDoc* document, HvAbstractView* view);

    void Do(HvAbstractView* view) override;
    void Undo(HvAbstractView* view) override;

protected:
    // Where the action works: the lower of the recorded anchor and caret.
    const HvPosition& Where() const { return caret.Less(anchor) ? caret : anchor; }
    // The recorded selection's length in units.
    std::uint64_t SelectionLength() const;
    // An empty selection with the caret at q.
    static void Select(HvAbstractView* view, const HvPosition& q);

    HvAbstractDoc* document;
    HvPosition anchor;
    HvPosition caret;
    bool byteOrder;
    std::uint32_t unitsPerGroup;
    HvGroupAccessor accessor;
};
