/*
 * Turns the selected register group into a flat list of rows and keeps the value texts behind it.
 * GetRows walks the group's register tree, and each row takes its text from a cache that
 * RefreshValue fills by reading the target. Two marks control the work: one says the row list is
 * still valid, the other, kept per value, says its text is fresh. Values and rows are invalidated
 * separately, so code that changes what is shown must reset both before it notifies the window.
 */
#include "debugger/gui/codeview/DgRegSfrAbstractView.h"

#include <cstdio>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/codeview/DgCodeTexts.h"
#include "debugger/gui/codeview/DgRegSfrValue.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkMemory.h"

namespace {

constexpr std::uint32_t kCurrentContextChanged = 4, kTargetAboutToChange = 16;
// The kernel's status of a read while the target runs.
constexpr std::uint16_t kTargetRunning = 10;
// The window's session part of the content storage.
constexpr int kSessionScope = 2;

// Gives at least one dash, so a cached text is never left empty; RefreshValue takes an empty text
// to mean a value not read before.
std::string Dashes(std::size_t count) { return std::string(count > 0 ? count : 1, '-'); }

std::string Key(int n) {
    char key[32];
    std::snprintf(key, sizeof key, "State%d", n);
    return key;
}

}  // namespace

DgRegSfrAbstractView::DgRegSfrAbstractView() = default;
DgRegSfrAbstractView::~DgRegSfrAbstractView() = default;

void DgRegSfrAbstractView::GetGroupNames(std::vector<std::string>& out) const {
    for (int i = 0; i < info_.GetGroupCount(); ++i) out.push_back(info_.GetGroupName(i));
}

// An index out of range selects group 0. Emptying the cache also drops the old texts, so the new
// group's values start out unmarked.
void DgRegSfrAbstractView::SelectGroup(int group) {
    if (group < 0 || group >= info_.GetGroupCount()) group = 0;
    cache_.clear();
    rowsValid_ = false;
    selectedGroup_ = group;
}

// A name not seen before starts as closed, so its first toggle opens it. The state belongs to the
// name and outlasts a change of group.
void DgRegSfrAbstractView::ToggleExpanded(const std::string& name) {
    expanded_[name] = !expanded_[name];
    rowsValid_ = false;
}

const std::vector<DgRegSfrRow>& DgRegSfrAbstractView::GetRows() {
    if (rowsValid_) return rows_;
    rows_.clear();
    if (info_.GetGroupCount() > 0)
        for (int i = 0; i < info_.GetMemberCount(selectedGroup_); ++i)
            if (const DgRegSfrNode* node = info_.GetMember(selectedGroup_, i)) AppendRows(0, *node);
    rowsValid_ = true;
    return rows_;
}

// Adds a register before its parts, depth first: an open register at depth 0 with two closed parts
// gives one row at depth 0 and then two at depth 1. Parts of a closed register are not read here.
void DgRegSfrAbstractView::AppendRows(std::uint8_t depth, const DgRegSfrNode& node) {
    const DgRegSfrRegister& description = info_.GetRegister(node.registerIndex);
    RefreshValue(description.name);
    const DgRegSfrCachedValue& cached = cache_[description.name];
    DgRegSfrRow row;
    row.name = description.name;
    row.label = DgRegSfrLabel(description.name, description.displayText);
    row.valueText = cached.text;
    row.depth = depth;
    row.hasChildren = !node.children.empty();
    const auto expanded = expanded_.find(description.name);
    row.expanded = expanded != expanded_.end() && expanded->second;
    row.changed = cached.changed;
    row.status = cached.status;
    // Worked out before the row is moved into the list.
    const bool open = row.hasChildren && row.expanded;
    rows_.push_back(std::move(row));
    if (open)
        for (const auto& child : node.children) AppendRows(static_cast<std::uint8_t>(depth + 1), *child);
}

std::uint16_t DgRegSfrAbstractView::Read(const DgRegSfrRegister& description, std::uint64_t& value) const {
    value = 0;
    return DkReadMemory64(description.location, 1, &value, description.sizeInBits, nullptr);
}

// The fresh check saves a read and also protects the changed mark: a second read of the same value
// would find equal texts and clear it.
void DgRegSfrAbstractView::RefreshValue(const std::string& name) {
    DgRegSfrCachedValue& entry = cache_[name];
    if (entry.fresh) return;
    const DgRegSfrRegister& description = info_.GetRegister(info_.FindRegister(name));
    std::uint64_t value = 0;
    const std::uint16_t status = Read(description, value);
    // After a failed read the zero is formatted only to get a text of the usual length, which is
    // then replaced by as many dashes.
    if (status != 0) value = 0;
    std::string text;
    int prefix = 0, digits = 0;
    DgRegSfrFormatValue(value, description.bitCount, info_.DisplayBase(description), text, prefix, digits);
    if (status != 0 && status != kTargetRunning) text = Dashes(text.size());
    // A first read is never marked as changed, but a value that turns into dashes after a failed
    // read is. While the target runs nothing is marked and the last text stays.
    const bool changed = !entry.text.empty() && entry.text != text && status != kTargetRunning;
    if (status != kTargetRunning)
        entry.text = text;
    else if (entry.text.empty())
        entry.text = Dashes(text.size());
    entry.fresh = true;
    entry.changed = changed;
    entry.status = status;
}

// Each name is already in the cache, so the lookup in RefreshValue adds no entry during the loop.
void DgRegSfrAbstractView::RefreshAllValues() {
    for (auto& [name, entry] : cache_) RefreshValue(name);
}

// Keeps the old texts, as the new ones are compared with them; a second call with no change in the
// target therefore clears the changed marks. The row list is left to the caller.
void DgRegSfrAbstractView::InvalidateValues() {
    for (auto& [name, entry] : cache_) entry.fresh = false;
    RefreshAllValues();
}

// Reads the target anew instead of using the cached text, which may be dashes or an older value.
// Any nonzero status, a running target included, gives false and leaves the outputs untouched.
bool DgRegSfrAbstractView::FormatForEdit(const std::string& name, std::string& text, int& prefixLength,
                                         int& digitCount) {
    const DgRegSfrRegister& description = info_.GetRegister(info_.FindRegister(name));
    std::uint64_t value = 0;
    if (Read(description, value) != 0) return false;
    DgRegSfrFormatValue(value, description.bitCount, info_.DisplayBase(description), text, prefixLength, digitCount);
    return true;
}

// For an 8-bit register 0xFF passes, while 0x1FF leaves 1 after the shift by 8 and is refused
// before anything is written. The width is tested first because shifting a 64-bit value by 64 is
// undefined.
int DgRegSfrAbstractView::WriteValue(const std::string& name, const std::string& text) {
    const DgRegSfrRegister& description = info_.GetRegister(info_.FindRegister(name));
    std::uint64_t value = 0;
    // A value wider than the register would be written cut to its width: it is refused as well.
    if (!DgRegSfrParseValue(text, value) || (description.bitCount < 64 && (value >> description.bitCount) != 0)) {
        DkLogWarning(
            ResFormatStr(ResFormat(DgCodeText(DgCodeTexts::kInvalidRegisterValue).c_str()) % text % name).c_str());
        return kInvalidValue;
    }
    const std::uint16_t status = DkWriteMemory64(description.location, 1, &value, description.bitCount, nullptr);
    // Done after a failed write too, so the window shows what the target really holds.
    InvalidateValues();
    rowsValid_ = false;
    if (status != 0) {
        DkLogError(ResFormatStr(ResFormat(DgCodeText(DgCodeTexts::kRegisterWriteFailed).c_str()) % name).c_str());
        return kWriteFailed;
    }
    return kWritten;
}

bool DgRegSfrAbstractView::SaveState(IfContentStorage* storage) const {
    if (!storage) return false;
    storage->Save(kSessionScope, "Group", selectedGroup_);
    // Only open registers are counted, so the keys run from State0 without gaps and RestoreState
    // can walk them by the count alone.
    int count = 0;
    for (const auto& [name, open] : expanded_)
        if (open) storage->Save(kSessionScope, Key(count++).c_str(), name);
    storage->Save(kSessionScope, "States", count);
    return true;
}

// Adds the stored names to those already open and closes none.
bool DgRegSfrAbstractView::RestoreState(IfContentStorage* storage) {
    if (!storage) return false;
    int group = 0, count = 0;
    storage->Restore("Group", group, 0);
    if (group < 0 || group >= info_.GetGroupCount()) group = 0;
    cache_.clear();
    rowsValid_ = false;
    selectedGroup_ = group;
    storage->Restore("States", count, 0);
    for (int k = 0; k < count; ++k) {
        std::string name;
        // A stored name that the present register description does not know is skipped.
        if (storage->Restore(Key(k).c_str(), name, "--NOTFOUND--") && info_.FindRegister(name) >= 0)
            expanded_[name] = true;
    }
    return true;
}

void DgRegSfrAbstractView::HandleEvent(const DgDebugEvent& event) {
    if (event.code == kCurrentContextChanged) {
        // Values and rows are renewed before the redraw notice, so a handler that asks for the
        // rows at once gets the new ones.
        InvalidateValues();
        rowsValid_ = false;
        Notify(DgRegSfrViewEvent::kRedraw);
    } else if (event.code == kTargetAboutToChange) {
        Notify(DgRegSfrViewEvent::kEndEdit);
    }
}

// Only kind 0 matters here. The cached texts go, so no value is marked against the earlier
// description, while the open names are kept; the group list is announced before the redraw.
void DgRegSfrAbstractView::HandleEvent(const DgRegSfrRegisterEvent& event) {
    if (event.kind != 0) return;
    cache_.clear();
    rowsValid_ = false;
    Notify(DgRegSfrViewEvent::kGroupsChanged);
    Notify(DgRegSfrViewEvent::kRedraw);
}
