/*
 * Decides which document template opens a file and builds the file dialogs' filters from the
 * templates' strings. Packages own the templates and register them with the single manager, which
 * holds plain pointers in order of registration; that order breaks ties when several templates
 * fit. An open request first looks for an editor pane showing the file, then asks the templates
 * how well they match, and a successful one is reported to the application for its recent files.
 */
#include "ide/framework/gui/IfDocManager.h"

#include <sys/stat.h>

#include <QString>
#include <algorithm>
#include <sstream>

#include "ide/framework/gui/IfApplication.h"
#include "ide/framework/gui/IfEditorPaneInterface.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfGuiStrings.h"

IfDocTemplate::IfDocTemplate(const std::string& docStrings)
{
    std::stringstream in(docStrings);
    // Empty lines are kept as empty strings so that later ones hold their index: "A\n\nB" puts "B"
    // at index 2.
    for (std::string part; std::getline(in, part, '\n');)
        strings_.push_back(part);
}

std::string IfDocTemplate::GetDocString(DocStringIndex index) const
{
    return static_cast<size_t>(index) < strings_.size() ? strings_[index] : std::string();
}

IfDocTemplate::Confidence IfDocTemplate::MatchDocType(const std::string& path, QWidget*& open)
{
    open = nullptr;
    // The last dot of the whole path is taken, directories included: "/a.b/readme" gives
    // ".b/readme", which fits no ordinary extension. The dot is part of the comparison, so filter
    // extensions must be written with it, as in ".c;.h".
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return yesAttemptForeign;
    const QString extension = QString::fromStdString(path.substr(dot));
    std::stringstream list(GetDocString(filterExt));
    for (std::string ext; std::getline(list, ext, ';');)
        if (!ext.empty() && extension.compare(QString::fromStdString(ext), Qt::CaseInsensitive) == 0)
            return yesAttemptNative;
    return yesAttemptForeign;
}

bool IfDocTemplate::SamePath(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    // Device and inode together identify a file, so links and relative spellings are recognised.
    // If either path cannot be examined, only the text is compared.
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

IfDocManager& IfDocManager::Instance()
{
    static IfDocManager manager;
    return manager;
}

void IfDocManager::AddDocTemplate(IfDocTemplate* docTemplate) { templates_.push_back(docTemplate); }

void IfDocManager::RemoveDocTemplate(IfDocTemplate* docTemplate)
{
    templates_.erase(std::remove(templates_.begin(), templates_.end(), docTemplate), templates_.end());
}

QWidget* IfDocManager::OpenDocumentFile(const std::string& path)
{
    QWidget* opened = OpenWithTemplate(path);
    // A file that was already open is remembered too, but a new, untitled document has no path to
    // remember.
    if (opened && !path.empty())
        if (IfApplication* app = IfApplication::Instance())
            app->AddToRecentFileList(path);
    return opened;
}

QWidget* IfDocManager::OpenWithTemplate(const std::string& path)
{
    if (IfEditorPaneInterface* editor = IfEditorPaneInterface::Instance())
        if (QWidget* shown = editor->FindDocument(path)) {
            editor->ShowDocument(shown, true);
            return shown;
        }
    // A template that has the file open shows it; else the first template for which the file
    // is native opens it, else the first template.
    IfDocTemplate* chosen = templates_.empty() ? nullptr : templates_.front();
    IfDocTemplate::Confidence best = IfDocTemplate::yesAttemptForeign;
    for (IfDocTemplate* t : templates_) {
        QWidget* open = nullptr;
        const IfDocTemplate::Confidence match = t->MatchDocType(path, open);
        if (match == IfDocTemplate::yesAlreadyOpen)
            return open;
        // Strictly greater, so the first native template wins over later ones and the front
        // template stays when all are foreign. The loop still runs to the end, because a later
        // template may have the file open.
        if (match > best) {
            best = match;
            chosen = t;
        }
    }
    return chosen ? chosen->OpenDocumentFile(path) : nullptr;
}

QWidget* IfDocManager::OpenNew(IfDocTemplate::DocStringIndex index, const std::string& value)
{
    // Goes straight to the template, so neither the editor panes nor the recent files are
    // involved. The first match decides, even if it then fails to open a document.
    for (IfDocTemplate* t : templates_)
        if (t->GetDocString(index) == value)
            return t->OpenDocumentFile({});
    return nullptr;
}

std::string IfDocManager::BuildFilter(IfDocTemplate* docTemplate, bool open) const
{
    std::string filter;
    const std::vector<IfDocTemplate*> chosen = docTemplate ? std::vector<IfDocTemplate*>{docTemplate} : templates_;
    for (IfDocTemplate* t : chosen) {
        if (auto* multi = dynamic_cast<IfMultiFilterDocTemplate*>(t)) {
            std::string unused;
            multi->AppendFileFilters(filter, unused);
            continue;
        }
        const std::string name = t->GetDocString(IfDocTemplate::filterName);
        const std::string extensions = t->GetDocString(IfDocTemplate::filterExt);
        if (name.empty() || extensions.empty())
            continue;
        // When saving, a template with ".prj" among its extensions gets this fixed entry in place
        // of its own.
        if (!open && extensions.find(".prj") != std::string::npos) {
            filter += "Project Files (*.pzt)|*.pzt|";
            continue;
        }
        std::string patterns;
        std::stringstream list(extensions);
        for (std::string ext; std::getline(list, ext, ';');)
            patterns += (patterns.empty() ? "*" : ";*") + ext;
        // For the name "C Files" and the extensions ".c;.h" this adds "C Files|*.c;*.h|".
        filter += name + "|" + patterns + "|";
    }
    return filter + IfGuiString(IDS_IF_ALL_FILES) + "|";
}

bool IfDocManager::DoPromptFileName(std::string& fileName, const std::string& title, bool open, IfDocTemplate* docTemplate)
{
    IfFileDialog dialog("SourceFile", open, "", fileName.c_str(), 0, BuildFilter(docTemplate, open).c_str(), nullptr);
    dialog.setWindowTitle(QString::fromStdString(title));
    // Switching the option off makes the dialog ask before an existing file is overwritten.
    if (!open)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    if (!open) {
        fileName = dialog.Selection().front().toStdString();
        return true;
    }
    for (const QString& path : dialog.Selection())
        OpenDocumentFile(path.toStdString());
    // The same answer as for a cancelled dialog, so the caller cannot tell the two apart;
    // `fileName` is unchanged in both cases.
    return false;
}

IfPackage::~IfPackage()
{
    // Must happen here, while the templates still exist: they are deleted after this body, and the
    // manager would be left with dangling pointers.
    for (auto& t : templates_)
        IfDocManager::Instance().RemoveDocTemplate(t.get());
}

void IfPackage::AddDocTemplate(std::unique_ptr<IfDocTemplate> docTemplate)
{
    // Registered before the move, which leaves `docTemplate` null.
    IfDocManager::Instance().AddDocTemplate(docTemplate.get());
    templates_.push_back(std::move(docTemplate));
}
