#pragma once
#include "debugger/gui/hexview/HvMfcView.h"
#include "debugger/gui/hexview/YbAbstractFileView.h"

class YbMfcDoc;

// The window of the file hex editor: a hex view over its document's file buffer, in which
// bytes can be inserted and deleted as well as overwritten.
class YbFileMfcView : public HvMfcView {
public:
    static constexpr int kContextMenuId = 1798;

    YbFileMfcView(YbMfcDoc* document, QWidget* parent = nullptr);
    int GetContextMenuId() const override { return kContextMenuId; }
    void OnInitialUpdate();
    // Undoing back to where nothing more can be undone leaves the document unmodified.
    bool OnCmdMsg(std::uint32_t id) override;

private:
    YbMfcDoc* document_;
    YbAbstractFileView logic_;
};
