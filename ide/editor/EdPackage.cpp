#include "ide/editor/EdPackage.h"

#include <QMessageBox>

#include "ide/editor/EdSplitterWnd.h"
#include "ide/framework/gui/IfEditorPaneInterface.h"

EdPackage::EdPackage() { AddDocTemplate(std::make_unique<EdDocTemplate>()); }

EdDocTemplate::EdDocTemplate() : IfMultiFilterDocTemplate("\nSource\nSource file\nC source files (*.c;*.h)\n.c\nZentrio.Source\nSource file") {}

void EdDocTemplate::AppendFileFilters(std::string& filter, std::string& defaultExtension)
{
    filter += "C source files|*.c;*.h|Assembler files|*.msa;*.s;*.asm|Include files|*.inc|Text files|*.txt|";
    defaultExtension.clear();
}

QWidget* EdDocTemplate::OpenDocumentFile(const std::string& path)
{
    IfEditorPaneInterface* pane = IfEditorPaneInterface::Instance();
    if (pane && !path.empty()) {
        if (QWidget* shown = pane->FindDocument(path)) {
            pane->ShowDocument(shown, true);
            return shown;
        }
    }
    auto document = std::make_unique<EdMfcDocument>();
    std::string error;
    if (!path.empty() && !document->OnOpenDocument(path, error)) {
        QMessageBox::critical(nullptr, "Zentrio", QString::fromStdString("Cannot open " + path + ": " + error));
        return nullptr;
    }
    auto* window = new EdSplitterWnd(std::move(document));
    if (pane)
        pane->ShowDocument(window, true);
    return window;
}
