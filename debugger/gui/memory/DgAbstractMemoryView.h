#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/gui/hexview/HvAbstractView.h"

class DgMemoryBuffer;
class IfContentStorage;
struct DkBreakCategoryHandle;

// The view logic of a Memory window: a hex view over a memory buffer that never leaves
// overwrite mode (memory cannot grow or shrink), remembers each zone's selection while another
// zone is shown, and goes to the location a typed expression designates.
class DgAbstractMemoryView : public HvAbstractView {
public:
    // The view state of the last closed Memory window, which the next one starts from.
    struct LastState {
        int zone = 0;
        std::uint64_t anchor = 0;
        std::uint64_t caret = 0;
        std::uint32_t unitsPerGroup = 1;
        bool byteOrder = true;
        bool valid = false;
    };
    static LastState& Last();

    void ToggleInsertMode() override;
    bool IsOverwriteMode() const override { return true; }
    bool IsFixedSize() const override { return true; }

    void AttachBuffer(DgMemoryBuffer* buffer);
    void ChangeZone(int index);
    // Goes to the location of an expression (an address, a symbol, a C expression) in the
    // current zone; an object is selected whole when selectObject is set.
    bool GoTo(const std::string& text, bool selectObject);
    int ZoneIndexByName(const std::string& name) const;
    void SaveLastState() const;
    void RestoreLastState();
    // The view state the desktop keeps with its layout: zone, selection, grouping, byte order
    // and data coverage. Restoring refuses a zone outside the list before anything is applied,
    // and a grouping outside 1 to 4 after the zone and the selection were.
    bool SaveState(IfContentStorage& storage) const;
    bool RestoreState(IfContentStorage& storage);
    // A user breakpoint of the category on the selected range (from its lower end, as many
    // bytes as it spans), enabled; false when the kernel refuses it.
    bool CreateBreakpointOnSelection(DkBreakCategoryHandle* category);
    DgMemoryBuffer* Buffer() const { return buffer_; }

private:
    DgMemoryBuffer* buffer_ = nullptr;
    std::vector<HvPosition> anchors_;
    std::vector<HvPosition> carets_;
};
