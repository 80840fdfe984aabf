#pragma once
#include <memory>

#include "debugger/gui/hexview/HvMfcView.h"
#include "debugger/gui/memory/DgAbstractMemoryView.h"
#include "debugger/gui/memory/DgMemoryBuffer.h"

class QComboBox;
class QToolButton;
class YuCmdComboBox;

// The document of a Memory window: its own memory buffer, so every window has its own cache.
class DgMemoryMfcDoc {
public:
    DgMemoryBuffer& Buffer() { return buffer_; }
    HvAbstractDoc* GetHvDoc() { return &buffer_; }

private:
    DgMemoryBuffer buffer_;
};

// The Memory window's view: a hex view of target memory under a bar with the address entry
// (Enter goes to the typed expression), the zone list, the byte-order and grouping buttons.
// It starts from the view state of the last Memory window closed and leaves its own there.
class DgMemoryMfcView : public HvMfcView {
public:
    static constexpr int kContextMenuId = 1797;
    // The bar's byte-order commands.
    enum : std::uint32_t { kCmdLittleEndianGroups = 4151, kCmdAddressOrder = 4152 };

    DgMemoryMfcView(DgMemoryMfcDoc* document, QWidget* parent = nullptr);
    ~DgMemoryMfcView() override;

    int GetContextMenuId() const override { return kContextMenuId; }
    void OnInitialUpdate();
    DgAbstractMemoryView& MemoryLogic() { return logic_; }
    // The address entry's command.
    bool GoToTyped(const std::string& text);
    void SelectZone(int index);
    void SetByteOrder(bool addressOrder);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DgMemoryMfcDoc* document_;
    DgAbstractMemoryView logic_;
    QWidget* bar_;
    YuCmdComboBox* address_;
    QComboBox* zones_;
};
