#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ide/editor/core/EdEditorSettings.h"
#include "ide/editor/core/EdTemplateDb.h"

// The code templates of the template file the settings name, for the menus and the template
// dialog: read on first use, read again when the file changes on disk or the settings change.
// Errors are shown at once and leave the templates read before them.
class EdTemplateStore : private EdEditorSettings::SettingsChangedEvent::Handler {
public:
    EdTemplateStore();
    ~EdTemplateStore() override;

    const std::vector<EdTemplate>& Templates() const { return db_.Templates(); }
    // A copy of template INDEX; false when there is none.
    bool GetTemplate(size_t index, EdTemplate& out) const;
    void Reload();
    // Checks the template file on disk now (what the idle chore does).
    void CheckFile();

    // Without a named file: names the user's copy of the shipped file SHIPPED, in FOLDER (the
    // copy is made when missing, never over an existing file); switches templates off when
    // there is nothing to name.
    static void ProvideDefaultFile(EdEditorSettings& settings, const std::string& shipped, const std::string& folder);
    // The error text of a template file as the user sees it.
    static std::string ErrorText(const EdTemplateFileException& error);

private:
    class Monitor;
    void HandleEvent(const EdEditorSettings::SettingsChanged&) override { Reload(); }
    void ShowError(const EdTemplateFileException& error);

    EdTemplateDb db_;
    std::unique_ptr<Monitor> monitor_;
};

// The module's template store, built on first use.
EdTemplateStore& EdTemplates();
