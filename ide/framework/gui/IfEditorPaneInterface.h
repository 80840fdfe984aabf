#pragma once
#include <string>

#include "ide/framework/gui/IfGuiExport.h"
#include "platform/xmlkit/PxXmlNode.h"

class QWidget;

// What the framework asks of the editor area, which the host's main frame implements: find
// and show the pane of a file, and save and rebuild the panes with the desktop ("Editor").
// The other operations of the interface are the host's and the modules' business.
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

protected:
    IfEditorPaneInterface() = default;
};
