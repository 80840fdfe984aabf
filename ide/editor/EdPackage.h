#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ide/editor/core/EdEditorSettings.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfAccelPart.h"
#include "ide/framework/gui/IfDocManager.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfMenuPart.h"

class EdSplitterWnd;

// The editor module's package: its menus at the application's entry points, its key bindings
// and the document template through which the application opens source files in editor
// windows. One per process, from the module's start to its shut-down.
class EdPackage : public IfPackage {
public:
    EdPackage();
    ~EdPackage() override;

private:
    IfMenuPart edit_;
    IfMenuPart navigate_;
    IfMenuPart codeTemplates_;
    std::unique_ptr<IfAccelPart> accel_;
    std::vector<std::unique_ptr<IfRegisterGlobalOptionPage>> pages_;
};

// Opens editor windows: a file already shown is brought forward, else a new window is made and
// handed to the editor pane.
class EdDocTemplate : public IfMultiFilterDocTemplate {
public:
    EdDocTemplate();
    QWidget* OpenDocumentFile(const std::string& path) override;
    void AppendFileFilters(std::string& filter, std::string& defaultExtension) override;

    // A new window on a new document, read from PATH unless it is empty; null (the user told)
    // when the file cannot be read.
    static EdSplitterWnd* OpenOrCreate(const std::string& path, int paneFlag);
    // For the editor component: the window showing PATH (made absolute), brought forward, or a
    // new one; null when the path cannot be made absolute or the file not opened.
    static EdSplitterWnd* OpenForComponent(const std::string& path, int paneFlag);
};

// The editor's commands that need no editor window: save all, navigation back and forward in
// the editor's position history, and opening the code template file.
class EdMfcDocumentCmdHandler : public IfGlobalCmdTarget {
public:
    // The enabling of ID; false for ids that are not the handler's.
    bool OnUpdateCmd(uint32_t id, bool& enabled) const;
    bool OnCmdMsg(uint32_t id) override;

protected:
    ResHandle ModuleInstance() const override;
};
