#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfDynamicCmd.h"

class IfMenuPart;
class PgEditorViewPlugIn;
class PmConfiguration;

// The project manager's plug-in to the text editor: one view plug-in per editor view (the
// context menu's entries), and the navigation commands on the active view's file — the file of
// the caret line's #include and the header/source counterpart, found first in the
// configurations' own file sets and then in the project and tool-kit folders, and go to
// definition, which needs browse information. It also opens files at a position for the other
// windows of the module.
class PgSrcDriver : public IfGlobalCmdTarget, public IScribepadPlugIn {
public:
    enum Command : uint32_t {
        kCmdGoToDefinition = 33879, kCmdOpenInclude = 33931, kCmdOpenCounterpart = 33932, kCmdSwitchHeaderSource = 33936,
    };

    // The module's driver, made at module start after the engine; Destroy at module end.
    static PgSrcDriver* CreateInstance();
    static PgSrcDriver* Instance();
    static void Destroy();
    ~PgSrcDriver() override;
    PgSrcDriver(const PgSrcDriver&) = delete;
    PgSrcDriver& operator=(const PgSrcDriver&) = delete;

    void OpenAt(const std::string& path, int line, int column);
    IEditorView* ActiveView() const;
    bool ActiveFilePath(std::string& path) const;

    // The text at the caret of a view (UTF-8, as the editor gives it).
    static std::string SelectedText(IEditorView& view);
    static std::string LineText(IEditorView& view, int line);
    // The word around the k-th character of the line (1-based; the one after the caret).
    static std::string WordAt(const std::string& line, int k);
    // The selection when the position lies in it, else the word at the position (the caret
    // when none is given); cut at the first carriage return and to 100 characters.
    static std::string SymbolAt(IEditorView* view, const std::optional<EdIfPos>& position);
    // The name between the quotes or angle brackets of an #include line; empty for none.
    static std::string IncludeName(const std::string& line);
    std::string IncludeNameAtCaret() const;
    // The file of that base name (lower case) and one of those extensions ("" for none),
    // searched as the navigation commands search; empty when none is found.
    static std::string FindFile(const std::string& current, const std::string& base, const std::vector<std::string>& extensions);
    static std::string FindCounterpart(const std::string& path);

    bool OnUpdateCmd(uint32_t id, bool& enabled) const override;
    // What the commands tell: a beep with a text for the message bar, a message box.
    static void SetNotifier(std::function<void(const std::string& text, bool box)> notify);

    // IScribepadPlugIn
    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    void ViewOpened(IfUnknown* view) override;
    void ViewClosed(IfUnknown* view) override;

    size_t PlugInCount() const { return plugIns_.size(); }

protected:
    ResHandle ModuleInstance() const override;
    bool OnCmdMsg(uint32_t id) override;

private:
    PgSrcDriver();
    bool OpenInEditor(const std::string& path);
    void GoToDefinition();

    IScribepad* editor_ = nullptr;
    std::vector<std::unique_ptr<PgEditorViewPlugIn>> plugIns_;
    std::unique_ptr<IfMenuPart> menu_;
};

// Opens the file at the position in the editor, when the driver exists.
void PgOpenSourceAt(const std::string& path, int line, int column);
// Whether the workspace's projects are under source control.
bool PgIsSourceControlInUse();
