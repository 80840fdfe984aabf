#pragma once
#include "ide/framework/gui/IfPositionHistory.h"

class EdTextMark;

// A recorded caret position: an invisible text mark, so that it moves with the text and
// survives the closing of its file. The mark goes with the entry's last reference.
struct HistoryEdPos {
    HistoryEdPos() = default;
    HistoryEdPos(const HistoryEdPos&) = delete;
    HistoryEdPos& operator=(const HistoryEdPos&) = delete;
    ~HistoryEdPos();
    explicit operator bool() const { return mark != nullptr; }
    EdTextMark* mark = nullptr;
};

// The editor's navigation history "NorvikScribepad": other modules record the caret position
// before they move it elsewhere; Navigate Backward and Forward walk it.
class EdPositionHistory : public IfPositionHistoryTempl<HistoryEdPos> {
public:
    EdPositionHistory() : IfPositionHistoryTempl<HistoryEdPos>("NorvikScribepad") {}

protected:
    Handle CapturePosition() override;
    void GoToPosition(const Handle& position) override;
};
