#pragma once
#include <deque>
#include <string>
#include <vector>

#include "ide/framework/gui/IfGuiExport.h"
#include "platform/xmlkit/PxXmlNode.h"
#include "platform/xmlkit/PxXmlTree.h"

class IfDockingWnd;
class IfPersistentWndFactory;
class QWidget;

// The keeper of the window layout: a stack of desktop nodes (the workspace's, then a debug
// session's on top), from which it recreates the docking windows, docks or floats them where
// they were, and into which it writes the arrangement on request. Modules ask it for their
// windows by factory name. It never opens a file: the desktop node belongs to its caller.
class SHELLKITGUI_API IfDesktop {
public:
    enum State { NoDesktop = 0, Workspace = 1, DebugSession = 2 };

    static IfDesktop& Instance();

    void RestoreDesktop(const PxXmlNode& desktop);
    void CloseDesktop();
    void ReapplyDesktop();
    bool Save();
    State GetState() const { return state_; }
    void SetState(State state);

    void CreateWnd(const std::string& factory, bool activate);
    QWidget* GetWindow(const std::string& factory);
    IfDockingWnd* CloneWnd(const IfDockingWnd& source);
    void Register(IfDockingWnd* window);
    void Unregister(IfDockingWnd* window, bool keepNode);
    bool FactoryHasVisibleWindows(const std::string& factory) const;
    void CloseWindowsFromFactory(const std::string& factory, bool keep);
    void SetWindowTitle(const std::string& factory, const std::string& title);
    PxXmlNode GetCurrentStaticSection();
    static IfPersistentWndFactory* FindFactory(const std::string& name);

    const std::vector<IfDockingWnd*>& Windows() const { return windows_; }
    int Depth() const { return static_cast<int>(stack_.size()); }

private:
    IfDesktop();
    PxXmlNode Current() const { return stack_.empty() ? PxXmlNode() : stack_.back(); }
    void ApplyWindows(const PxXmlNode& desktop);
    void ApplyPositions(const PxXmlNode& desktop);
    PxXmlNode NewWindowNode();
    IfDockingWnd* SingleInstanceWindow(const std::string& factory, int& tab) const;
    IfDockingWnd* MakeWindow(PxXmlNode node, PxXmlNode staticNode);

    PxXmlTree own_;
    std::vector<PxXmlNode> stack_;
    std::vector<IfDockingWnd*> windows_;
    State state_ = NoDesktop;
    std::deque<std::string> deferred_;
    bool busy_ = false;
};
