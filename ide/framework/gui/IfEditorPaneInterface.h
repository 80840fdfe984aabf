#pragma once
#include <string>

#include "ide/framework/gui/IfGuiExport.h"
#include "platform/xmlkit/PxXmlNode.h"

class QWidget;

// What the framework asks of the editor area, which the host's main frame implements: find
// and show the pane of a file, and save and rebuild the panes with the desktop ("Editor").
// The main frame also asks it for the document window that commands reach when no docking
// window has the focus. The other operations of the interface are the host's and the
// modules' business.
class SHELLKITGUI_API IfEditorPaneInterface {
public:
    virtual ~IfEditorPaneInterface() = default;
    // The main window when it implements the interface, else null.
    static IfEditorPaneInterface* Instance();

    virtual QWidget* FindDocument(const std::string& path) = 0;
    virtual void ShowDocument(QWidget* document, bool activate) = 0;
    // `debugLayout`: the desktop is a debug session's, pushed over the workspace's.
    virtual void RestoreEditorLayout(const PxXmlNode& node, int debugLayout) = 0;
    virtual void SaveEditorLayout(const PxXmlNode& node) = 0;
    // The window of the active pane's selected tab and the name of the pane factory that made
    // it; false when the active pane shows none.
    virtual bool ActiveDocument(QWidget*& window, std::string& factory) const { return false; }

protected:
    IfEditorPaneInterface() = default;
};
