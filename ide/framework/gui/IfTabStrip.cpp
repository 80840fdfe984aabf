/*
 * Keeps an ordered list of tabs and works out their rectangles, hiding leading tabs when a list
 * button is there to reach them. Layout is the core: it stores the size, focus state and measure
 * it was given, and inserting, updating, removing or selecting a tab reruns it with these values
 * once it has been called. Both it and SetCurSel may reorder tabs to keep the current one visible,
 * reporting each move through tabMoved, so indices held outside can go stale.
 */
#include "ide/framework/gui/IfTabStrip.h"

#include <algorithm>
#include <cctype>

void IfTabStrip::InsertItem(int index, const std::string& label, const std::string& tooltip, bool select)
{
    if (index < 0 || index > GetItemCount())
        index = GetItemCount();
    tabs_.insert(tabs_.begin() + index, Tab{label, tooltip, {}});
    // An insert at or before the current tab shifts it: current 2 becomes 3 after an insert at 1.
    if (select)
        current_ = index;
    else if (current_ >= index && GetItemCount() > 1)
        ++current_;
    if (measure_)
        Layout(width_, height_, focused_, measure_);
}

void IfTabStrip::UpdateItem(int index, const std::string& label, const std::string& tooltip)
{
    if (index < 0 || index >= GetItemCount())
        return;
    Tab& tab = tabs_[index];
    if (tab.label == label && tab.tooltip == tooltip)
        return;
    tab.label = label;
    tab.tooltip = tooltip;
    if (measure_)
        Layout(width_, height_, focused_, measure_);
}

bool IfTabStrip::RemoveTab(int index)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    tabs_.erase(tabs_.begin() + index);
    // Removing the current tab 2 selects tab 1; removing current tab 0 keeps index 0, which is
    // then the next tab.
    if (current_ >= index && current_ > 0)
        --current_;
    if (measure_)
        Layout(width_, height_, focused_, measure_);
    return true;
}

void IfTabStrip::SetCurSel(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    current_ = index;
    if (index < hidden_) {
        const int last = GetItemCount() - 1;
        Tab moved = tabs_[index];
        tabs_.erase(tabs_.begin() + index);
        tabs_.push_back(moved);
        current_ = last;
        if (tabMoved)
            tabMoved(index, last);
        if (ctrlTabMode_) {
            // In this mode the tab brought forward before goes back to the front. With A B C D and
            // two hidden, picking A gives B C D A; picking B then gives C D A B and, after this
            // step, A C D B.
            if (broughtForward_ && GetItemCount() >= 2) {
                Tab before = tabs_[last - 1];
                tabs_.erase(tabs_.begin() + (last - 1));
                tabs_.insert(tabs_.begin(), before);
                if (tabMoved)
                    tabMoved(last - 1, -1);
            }
            broughtForward_ = true;
        }
    }
    if (measure_)
        Layout(width_, height_, focused_, measure_);
}

void IfTabStrip::SetCtrlTabMode(bool on)
{
    ctrlTabMode_ = on;
    broughtForward_ = !on;
}

int IfTabStrip::HitTest(const IfPoint& point) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (i >= hidden_ && tabs_[i].rect.Contains(point))
            return i;
    return -1;
}

void IfTabStrip::Layout(int width, int height, bool focused, const Measure& measure)
{
    width_ = width;
    height_ = height;
    focused_ = focused;
    measure_ = measure;
    const int available = width - (listButton_ ? 26 : 14);
    const int top = above_ ? 2 : 0;
    for (;;) {
        std::vector<int> widths;
        for (int i = 0; i < GetItemCount(); ++i)
            widths.push_back(measure(tabs_[i].label, focused && i == current_) + 10);
        hidden_ = 0;
        if (listButton_ && !tabs_.empty()) {
            // Tabs are fitted from the last backwards, and the last one counts as shown even if it
            // is too wide. Widths 60, 50, 40, 70 with 130 available: 70 + 40 fit, 50 more would
            // make 160, so hidden_ is 2.
            int used = widths.back();
            int first = GetItemCount() - 1;
            while (first > 0 && used + widths[first - 1] <= available)
                used += widths[--first];
            hidden_ = first;
        }
        if (hidden_ > 0 && current_ < hidden_) {
            // Keep the current tab in view: move it behind its neighbour until it shows.
            std::swap(tabs_[current_], tabs_[current_ + 1]);
            ++current_;
            if (tabMoved)
                tabMoved(current_ - 1, current_);
            // Widths follow the new order, so everything is measured again. The loop ends because
            // current_ rises by one each pass and the last tab is not hidden.
            continue;
        }
        int x = 0;
        int total = 0;
        for (int i = hidden_; i < GetItemCount(); ++i)
            total += widths[i];
        for (int i = 0; i < GetItemCount(); ++i) {
            if (i < hidden_) {
                tabs_[i].rect = {};
                continue;
            }
            IfRect r{x, top, x + widths[i], height};
            x += widths[i];
            if (total > available && total > 0 && available > 0) {
                // Both edges are scaled by the same formula, so neighbours still touch: with a
                // total of 300 and 200 available, 90 to 180 becomes 60 to 120. The wider type
                // keeps the product from overflowing.
                r.left = static_cast<int>(static_cast<long long>(r.left) * available / total);
                r.right = static_cast<int>(static_cast<long long>(r.right) * available / total);
            }
            tabs_[i].rect = r;
        }
        break;
    }
    close_ = {width - 12, 3, width - 1, 14};
    list_ = listButton_ ? IfRect{width - 24, 3, width - 13, 14} : IfRect{};
}

std::vector<std::string> IfTabStrip::PopupList(const std::vector<std::string>& hidden, std::vector<std::string> category,
                                               bool& separatorAfterHidden, bool& more)
{
    constexpr size_t kMaxEntries = 30;
    std::vector<std::string> entries(hidden.begin(), hidden.begin() + std::min(hidden.size(), kMaxEntries));
    separatorAfterHidden = !hidden.empty() && hidden.size() < kMaxEntries;
    auto lower = [](std::string s) {
        // tolower needs a value in the unsigned char range; a negative char would be undefined.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    std::stable_sort(category.begin(), category.end(), [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    for (const std::string& label : category) {
        if (entries.size() >= kMaxEntries)
            break;
        entries.push_back(label);
    }
    more = entries.size() >= kMaxEntries;
    return entries;
}
