#pragma once
#include "debugger/gui/hexview/HvAbstractView.h"

class YbFileBuffer;

// The view logic of the file hex editor: a hex view over a file buffer, whose length may
// change, so insert mode and edits that change the length work.
class YbAbstractFileView : public HvAbstractView {
public:
    void SetFileBuffer(YbFileBuffer* buffer) { buffer_ = buffer; }
    YbFileBuffer* FileBuffer() const { return buffer_; }

private:
    YbFileBuffer* buffer_ = nullptr;
};
