#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debugger/gui/codeview/DgRegSfrInfo.h"
#include "debugger/gui/session/DgNotifyDispatch.h"

class IfContentStorage;
class DgRegSfrAbstractView;

// One row of the Register window: a register of the selected group or an expanded part of one.
struct DgRegSfrRow {
    std::string name;
    std::string label;
    std::string valueText;
    std::uint8_t depth = 0;
    bool hasChildren = false;
    bool expanded = false;
    bool changed = false;
    std::uint16_t status = 0;
};

struct DgRegSfrCachedValue {
    std::string text;
    bool fresh = false;
    bool changed = false;
    std::uint16_t status = 0;
};

// What the model tells its window: 0 redraw, 1 the group list changed, 2 end any edit now.
struct DgRegSfrViewEvent {
    enum Kind : int { kRedraw = 0, kGroupsChanged = 1, kEndEdit = 2 };
    int kind;
};
using DgRegSfrViewSubject = GeSubjectEvent<DgRegSfrViewEvent, DgRegSfrAbstractView*>;

// The model of one Register window: the selected group, the expanded registers, the rows to
// draw and the value texts read through the kernel in its current context, each marked changed
// when it differs from the text of the previous context change; typed values are parsed,
// checked against the register's width and written.
class DgRegSfrAbstractView : public GeEvent<DgDebugEvent>::Handler, public GeEvent<DgRegSfrRegisterEvent>::Handler {
public:
    enum WriteResult : int { kWritten = 0, kWriteFailed = 1, kInvalidValue = 2 };

    DgRegSfrAbstractView();
    ~DgRegSfrAbstractView() override;
    void HandleEvent(const DgDebugEvent& event) override;
    void HandleEvent(const DgRegSfrRegisterEvent& event) override;

    const std::vector<DgRegSfrRow>& GetRows();
    int GetGroupIndex() const { return selectedGroup_; }
    void GetGroupNames(std::vector<std::string>& out) const;
    void SelectGroup(int group);
    void ToggleExpanded(const std::string& name);
    void RefreshValue(const std::string& name);
    void RefreshAllValues();
    void InvalidateValues();
    bool FormatForEdit(const std::string& name, std::string& text, int& prefixLength, int& digitCount);
    int WriteValue(const std::string& name, const std::string& text);
    bool SaveState(IfContentStorage* storage) const;
    bool RestoreState(IfContentStorage* storage);
    const DgRegSfrInfo& Info() const { return info_; }

private:
    void AppendRows(std::uint8_t depth, const DgRegSfrNode& node);
    std::uint16_t Read(const DgRegSfrRegister& description, std::uint64_t& value) const;
    void Notify(int kind) { DgRegSfrViewSubject::Notify({kind}, this); }

    bool rowsValid_ = false;
    std::vector<DgRegSfrRow> rows_;
    std::map<std::string, bool> expanded_;
    std::map<std::string, DgRegSfrCachedValue> cache_;
    int selectedGroup_ = -1;
    DgRegSfrInfo info_;
};
