#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfIdleChore.h"

class BfUserBreakCategoryProvider;
class BfUserBreakpointDescr;
class DkUserBreakCategoryProvider;
class DkUserBreakpointBase;

// Where the breakpoint views find the breakpoints: the kernel's registered categories and
// breakpoints, the broadcast of a change, the editor's marks. The default asks the kernel
// through the module's kit; tests hand in their own.
class DbuBpSource {
public:
    virtual ~DbuBpSource() = default;
    virtual void GetCategories(std::vector<DkUserBreakCategoryProvider*>& out);
    virtual void GetBreakpoints(DkUserBreakCategoryProvider& category, std::vector<DkUserBreakpointBase*>& out);
    virtual void BroadcastChange();
    // Brings moved source breakpoints up to date with the editor's marks.
    virtual void SyncSourceBreakpoints();
    // The source position of a descriptor's location; false when it is no source location.
    virtual bool GetSourcePosition(const BfUserBreakpointDescr& descriptor, std::string& file, std::uint32_t& line,
                                   std::uint32_t& column);
    virtual std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }
};

class DbuBpAbstractView;
// The event a view model sends its views when its breakpoints changed.
struct DbuBpAbstractViewEvent {};
using DbuBpAbstractViewSubject = GeSubjectEvent<DbuBpAbstractViewEvent, DbuBpAbstractView*>;

struct DbuBpRow {
    bool enabled = false;
    std::string text;
    BfUserBreakpointDescr* descriptor = nullptr;
    BfUserBreakCategoryProvider* category = nullptr;
};

// The model behind the Breakpoints window and the breakpoint dialog: an editable descriptor per
// user breakpoint of the module's categories, and the user's actions on rows turned into
// descriptor changes that are applied and broadcast.
//
// The kernel notifies on whichever thread changed something; the views are told on the GUI
// thread only: a change notified elsewhere is kept in an atomic flag and told in idle time.
class DbuBpAbstractView : public DkNotifySubscriber, public IfIdleChore {
public:
    static constexpr std::uint32_t kBreakpointsChanged = 9;

    explicit DbuBpAbstractView(std::shared_ptr<DbuBpSource> source = nullptr);
    ~DbuBpAbstractView() override;

    void Rebuild();
    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    bool GetRow(int index, DbuBpRow& row) const;
    bool IsRowEnabled(int index) const;
    void SetRowEnabled(int index, bool enabled);
    void SetRowsEnabled(const std::vector<int>& indices, bool enabled);
    void SetAllEnabled(bool enabled);
    void ToggleRowEnabled(int index);
    void DeleteRow(int index);
    void DeleteRows(const std::vector<int>& indices);
    bool GetRowSourcePosition(int index, std::string& file, std::uint32_t& line, std::uint32_t& column) const;
    // Finds changes no broadcast announced (source breakpoints moved by editing).
    void CheckForChanges();

    void OnNotify(std::uint32_t code) override;
    bool DoIdleWork() override { return OnIdle(); }
    bool OnIdle();

    DbuBpSource& Source() { return *source_; }
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    bool Valid(int index) const { return index >= 0 && index < GetRowCount(); }
    bool Enable(int index, bool enabled);
    void MarkDeleted(int index);
    void NotifyViews();
    // Every breakpoint of the module's categories, in the kernel's order, with its category.
    void Collect(const std::function<void(BfUserBreakCategoryProvider&, DkUserBreakpointBase&)>& each);

    std::shared_ptr<DbuBpSource> source_;
    std::vector<std::pair<std::unique_ptr<BfUserBreakpointDescr>, BfUserBreakCategoryProvider*>> rows_;
    std::vector<std::string> texts_;
    std::int64_t lastCheck_;
    std::atomic<bool> changed_{false};
};
