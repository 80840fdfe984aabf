#pragma once
#include <list>
#include <memory>
#include <string>

#include "ide/framework/gui/IfGuiExport.h"

// The project manager's list of help files per help tag (it implements this singleton).
class SHELLKITGUI_API IfContextHelpFileDB {
public:
    IfContextHelpFileDB();
    virtual ~IfContextHelpFileDB();
    static IfContextHelpFileDB* Instance();
    virtual int GetHelpFiles(const std::string& tag, std::list<std::string>& files) = 0;
    virtual void GetAllHelpFiles(std::list<std::string>& files) = 0;
};

// What shows compiled help files: the system's help viewer has no counterpart here, so the
// default viewer shows nothing and every lookup ends in the "not available" messages. A host
// that has a viewer installs its own.
class SHELLKITGUI_API IfHelpViewer {
public:
    virtual ~IfHelpViewer() = default;
    virtual bool ShowKeyword(const std::string& file, const std::string& keyword) { return false; }
    virtual bool ShowTopic(const std::string& file, const std::string& topic) { return false; }
    virtual bool ShowSearch(const std::string& file) { return false; }
    virtual void CloseAll() {}
};

class SHELLKITGUI_API IfHelpLauncher {
public:
    static IfHelpLauncher& Instance();
    static void Uninitialize();
    // Null: the default viewer (nothing available).
    void SetViewer(std::unique_ptr<IfHelpViewer> viewer);

    bool KeywordLookup(const std::string& keyword) { return KeywordLookup({}, keyword); }
    bool KeywordLookup(const std::string& tag, const std::string& keyword);
    bool ContextHelpLookup(const std::string& topic) { return ContextHelpLookup({}, topic); }
    bool ContextHelpLookup(const std::string& tag, const std::string& topic);
    bool Search(const std::string& tag, const std::string& text);
    void UpdateHelpViewerState() { viewer_->CloseAll(); }

private:
    IfHelpLauncher();
    std::list<std::string> Files(const std::string& tag) const;
    std::unique_ptr<IfHelpViewer> viewer_;
};
