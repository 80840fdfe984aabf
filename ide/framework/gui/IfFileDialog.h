#pragma once
#include <string>

#include <QFileDialog>
#include <QStringList>

#include "ide/framework/gui/IfGuiExport.h"

// The file dialog every module opens and saves files through. Its initial name may hold an
// argument variable ("$PROJ_DIR$\\main.c"); it remembers per category ("Workspace", "Project",
// "SourceFile" or any other name) the folder last used, in the Global settings, and for the
// session the filter last chosen. The folder is handed to this dialog alone: the process's
// working directory is never changed, and each dialog keeps its own selection.
class SHELLKITGUI_API IfFileDialog : public QFileDialog {
public:
    // `filter`: the system's form, "Name|*.c;*.h|Other|*.x|".
    IfFileDialog(bool open, const char* defExt, const char* fileName, unsigned flags, const char* filter, QWidget* parent);
    IfFileDialog(const char* category, bool open, const char* defExt, const char* fileName, unsigned flags,
                 const char* filter, QWidget* parent);

    void SetProject(const char* projectPath) { project_ = projectPath ? projectPath : ""; }
    int DoModal();
    // The chosen path in variable form against the initial name ("$PROJ_DIR$\\main.c" when the
    // dialog started from "$PROJ_DIR$"); else the path as chosen. Always true.
    bool GetCollapsedPath(std::string& path) const;
    QStringList Selection() const { return selection_; }
    // The folder the dialog starts in (empty: none remembered); worked out by DoModal.
    const std::string& InitialFolder() const { return folder_; }

    // The stored key of the per-project source folder (letters and digits lower-cased, every
    // other character "-").
    static std::string ProjectKey(const std::string& projectPath);

private:
    std::string RememberedFolder() const;
    void StoreFolder(const std::string& folder);

    std::string initialName_;
    std::string category_;
    std::string project_;
    std::string workspace_;
    std::string folder_;
    std::string filter_;
    QStringList selection_;
};

class IfFontDbEvent;

// The fonts of the IDE by category ("Editor", "Log", ...); a change tells every handler.
class SHELLKITGUI_API IfFontDb {
public:
    static QFont* GetFont(const std::string& category);
    static void SetFont(const std::string& category, QFont* font);
    static void RemoveFont(const std::string& category);
};

class SHELLKITGUI_API IfFontDbEvent {
public:
    enum EventType : int { Changed = 0 };
    class SHELLKITGUI_API Handler {
    public:
        Handler();
        virtual ~Handler();
        virtual void HandleEvent(const IfFontDbEvent& event) = 0;
    };
    explicit IfFontDbEvent(EventType type) : type_(type) {}
    EventType Type() const { return type_; }
    void Notify() const;

private:
    EventType type_;
};
