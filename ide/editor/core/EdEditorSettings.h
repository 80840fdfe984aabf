#pragma once
#include <string>


#include "ToolUtil/general/GeEvent.h"

class IfPersistentStorage;

// The editor's settings, kept in the section "scribepad" of the global option storage. One
// object per process (EdGetEditorSettings); the options pages change it in memory and raise
// SettingsChangedEvent, everything is written back when the module unloads.
class EdEditorSettings {
public:
    enum IntKey {
        IndentSize, TabSize, AutoIndent, BraceIndent, BodyIndent, LabelIndent, RealTabs, SyntaxHLight,
        ShowBookmarks, ShowLineNumbers, ScanForChangedFiles, VirtualSpace, FindFlags, LineBreakUsage,
        TrimTrailingBlanks, UseUserKeyWordFile, UseCodeTemplates, ShowRightMargin, UsePrinterMargin,
        RightMarginPos, kIntKeys
    };
    enum StringKey { CmdLineApp, CmdLineArgs, DdeApp, DdeServiceName, UserKeyWordFile, CodeTemplateFile, kStringKeys };

    struct SettingsChanged {};
    using SettingsChangedEvent = GeEvent<SettingsChanged>;

    EdEditorSettings();

    int Get(IntKey key) const { return ints_[key]; }
    void Set(IntKey key, int value) { ints_[key] = value; }
    const std::string& Get(StringKey key) const { return strings_[key]; }
    void Set(StringKey key, std::string value) { strings_[key] = std::move(value); }
    bool On(IntKey key) const { return ints_[key] != 0; }

    // Defaults for every key, then whatever the storage holds.
    void Load(IfPersistentStorage& storage);
    void Store(IfPersistentStorage& storage) const;
    void LoadFindFlags(IfPersistentStorage& storage);
    void SetDefaults();
    static void NotifyChanged() { SettingsChangedEvent::Notify({}); }

    static const char* Name(IntKey key);
    static const char* Name(StringKey key);

private:
    int ints_[kIntKeys];
    std::string strings_[kStringKeys];
};

// The process's settings, built (with defaults) on first use.
EdEditorSettings& EdGetEditorSettings();
