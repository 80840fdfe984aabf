#pragma once
#include <memory>

#include "ide/framework/gui/IfDocManager.h"

// The editor module's package: the document template through which the application opens
// source files in editor windows.
class EdPackage : public IfPackage {
public:
    EdPackage();
};

// Opens editor windows: a file already shown in the editor pane is brought forward, else a
// new window is made and handed to the pane.
class EdDocTemplate : public IfMultiFilterDocTemplate {
public:
    EdDocTemplate();
    QWidget* OpenDocumentFile(const std::string& path) override;
    void AppendFileFilters(std::string& filter, std::string& defaultExtension) override;
};
