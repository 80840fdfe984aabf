#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ide/framework/gui/IfGuiExport.h"

class QWidget;

// A kind of document a module opens: its document strings (window title, file-new name,
// filter name, filter extensions, file-type identifier and name, at the system's indices)
// and how a file of it is opened.
class SHELLKITGUI_API IfDocTemplate {
public:
    enum DocStringIndex { windowTitle = 0, docName = 1, fileNewName = 2, filterName = 3, filterExt = 4, regFileTypeId = 5, regFileTypeName = 6 };

    // The strings separated by line feeds, as a template's resource string holds them.
    explicit IfDocTemplate(const std::string& docStrings);
    virtual ~IfDocTemplate() = default;
    std::string GetDocString(DocStringIndex index) const;
    // How well a file fits the template, the best last.
    enum Confidence { yesAttemptForeign = 1, yesAttemptNative = 2, yesAlreadyOpen = 3 };
    // Native when the file's extension (from its last '.') is one of the filter extensions,
    // letter case ignored, else foreign. A template that knows its open documents answers
    // already open, with the document's window in `open`, for a file one of them shows.
    virtual Confidence MatchDocType(const std::string& path, QWidget*& open);
    // Opens a file (an empty path: a new, untitled document); null when it cannot.
    virtual QWidget* OpenDocumentFile(const std::string& path) = 0;

protected:
    // Two spellings name one file when both exist as the same file, else when they are equal
    // ignoring letter case (stored names come from a system whose names ignore case).
    static bool SamePath(const std::string& a, const std::string& b);

private:
    std::vector<std::string> strings_;
};

// A template that offers several filters in the file dialogs (the editor's).
class SHELLKITGUI_API IfMultiFilterDocTemplate : public IfDocTemplate {
public:
    using IfDocTemplate::IfDocTemplate;
    // Appends entries "name|patterns|" to `filter`.
    virtual void AppendFileFilters(std::string& filter, std::string& defaultExtension) = 0;
};

// The application's templates, and opening files through them: a file an editor pane already
// shows is brought to the front instead of being opened again; the Open and Save As dialogs
// are the framework's file dialog with the filters of every template.
class SHELLKITGUI_API IfDocManager {
public:
    static IfDocManager& Instance();

    void AddDocTemplate(IfDocTemplate* docTemplate);
    // Takes the template out of the list; the template is not deleted.
    void RemoveDocTemplate(IfDocTemplate* docTemplate);
    const std::vector<IfDocTemplate*>& Templates() const { return templates_; }

    // Opens the file (or shows its window when it is open already) through the template it
    // fits best, else the first, and tells the application, which remembers the path in its
    // recent lists.
    QWidget* OpenDocumentFile(const std::string& path);
    // A new document of the first template whose string at `index` is `value`.
    QWidget* OpenNew(IfDocTemplate::DocStringIndex index, const std::string& value);
    // Save: true and the chosen name in `fileName` when the user pressed OK. Open: opens every
    // file chosen and answers false (nothing is left for the caller to do).
    bool DoPromptFileName(std::string& fileName, const std::string& title, bool open, IfDocTemplate* docTemplate);

    // The dialog filter of the given template, or of all templates when it is null.
    std::string BuildFilter(IfDocTemplate* docTemplate, bool open) const;

private:
    QWidget* OpenWithTemplate(const std::string& path);

    std::vector<IfDocTemplate*> templates_;
};

// The one package object each GUI module makes at start: the templates it adds go to the
// application and leave it (deleted) with the package.
class SHELLKITGUI_API IfPackage {
public:
    IfPackage() = default;
    virtual ~IfPackage();
    IfPackage(const IfPackage&) = delete;
    IfPackage& operator=(const IfPackage&) = delete;
    void AddDocTemplate(std::unique_ptr<IfDocTemplate> docTemplate);

private:
    std::vector<std::unique_ptr<IfDocTemplate>> templates_;
};
