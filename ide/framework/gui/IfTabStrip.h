#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ide/framework/gui/IfDockGeometry.h"
#include "ide/framework/gui/IfGuiExport.h"

// The tabs of a tab control and their layout, without the widget: which tabs are scrolled out
// of view, where each one lies, and the reordering that keeps the current tab visible. The
// control (IfTabControl) paints it and reports what the user does to its owner.
class SHELLKITGUI_API IfTabStrip {
public:
    struct Tab {
        std::string label;
        std::string tooltip;
        IfRect rect;
    };
    // Measures a label in pixels (bold: the current tab of a focused strip).
    using Measure = std::function<int(const std::string& label, bool bold)>;
    // Called when the strip reorders its tabs (from, to; to -1: moved to the front).
    std::function<void(int from, int to)> tabMoved;

    IfTabStrip(bool listButton, bool above) : listButton_(listButton), above_(above) {}

    void InsertItem(int index, const std::string& label, const std::string& tooltip, bool select);
    void UpdateItem(int index, const std::string& label, const std::string& tooltip);
    bool RemoveTab(int index);
    // Forgets every tab; neither lays out nor changes the current index.
    void DeleteAllItems() { tabs_.clear(); }
    void SetCurSel(int index);
    int GetCurSel() const { return current_; }
    int GetItemCount() const { return static_cast<int>(tabs_.size()); }
    void SetCtrlTabMode(bool on);
    int HiddenCount() const { return hidden_; }
    const Tab& At(int index) const { return tabs_[index]; }
    // The first tab whose rectangle holds the point, else -1.
    int HitTest(const IfPoint& point) const;

    // Lays the tabs out in a client area of that size.
    void Layout(int width, int height, bool focused, const Measure& measure);
    IfRect CloseButton() const { return close_; }
    IfRect ListButton() const { return list_; }
    bool HasListButton() const { return listButton_; }

    // The entries of the drop-down list: the hidden tabs, then (after a separator when there
    // were 1 to 29) all tabs of the category sorted by label without case, at most 30 in
    // all; `more` tells whether a last "more" entry follows.
    static std::vector<std::string> PopupList(const std::vector<std::string>& hidden, std::vector<std::string> category,
                                              bool& separatorAfterHidden, bool& more);

private:
    std::vector<Tab> tabs_;
    int current_ = 0;
    int hidden_ = 0;
    bool listButton_;
    bool above_;
    bool ctrlTabMode_ = false;
    bool broughtForward_ = false;
    int width_ = 0, height_ = 0;
    bool focused_ = false;
    Measure measure_;
    IfRect close_, list_;
};
