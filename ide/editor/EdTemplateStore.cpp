/*
 * Keeps the parsed code templates in memory, in step with the settings and the file on disk. On
 * first use the store tries to get a template file named, copying the shipped one if needed, and
 * then loads it. A settings change and a file change both lead to Reload, which drops everything
 * and starts over, so an index or reference into the templates holds only until the next reload.
 * Load errors are shown to the user and not returned to the caller.
 */
#include "ide/editor/EdTemplateStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdSplitterWnd.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfLanguage.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfFileMonitor.h"

// The store owns its monitor, so the plain reference back to the store stays valid for as long as
// the monitor lives.
class EdTemplateStore::Monitor : public IfFileMonitor {
public:
    Monitor(EdTemplateStore& store, const std::string& path) : IfFileMonitor(path), store_(store) {}
    void FileChanged() override { store_.Reload(); }

private:
    EdTemplateStore& store_;
};

EdTemplateStore& EdTemplates()
{
    static EdTemplateStore store;
    return store;
}

EdTemplateStore::EdTemplateStore()
{
    EdEditorSettings& settings = EdGetEditorSettings();
    if (settings.Get(EdEditorSettings::CodeTemplateFile).empty()) {
        std::string shipped = "$ZT_DIR$/common/config/" + IfLanguageSpecificFileName("CodeTemplates.txt");
        std::string failed, folder;
        if (IfExpandSingleArgVars(shipped, false, failed) && IfGetOptionStorageDirectory(folder))
            ProvideDefaultFile(settings, shipped, folder);
        else
            ProvideDefaultFile(settings, std::string(), std::string());
    }
    Reload();
}

// Defined here, where Monitor is a complete type, because the unique_ptr must be able to delete
// it.
EdTemplateStore::~EdTemplateStore() = default;

void EdTemplateStore::ProvideDefaultFile(EdEditorSettings& settings, const std::string& shipped, const std::string& folder)
{
    if (!shipped.empty() && ::access(shipped.c_str(), R_OK) == 0 && !folder.empty()) {
        const std::string target = folder + "/" + IfLanguageSpecificFileName("CodeTemplates.txt");
        if (::access(target.c_str(), F_OK) != 0) {
            std::ifstream in(shipped, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // O_EXCL: a file that appeared meanwhile is never overwritten.
            std::FILE* out = nullptr;
            if (const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); fd >= 0)
                out = ::fdopen(fd, "wb");
            if (out) {
                const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
                // fclose comes first so that the file is closed even after a short write, and
                // because buffered bytes may fail only then. A partial copy is removed, so the
                // check below cannot name it.
                if (std::fclose(out) != 0 || !ok)
                    ::unlink(target.c_str());
            }
        }
        // True for a copy that was there before, one just made, and one that appeared in between.
        if (::access(target.c_str(), F_OK) == 0)
            settings.Set(EdEditorSettings::CodeTemplateFile, target);
    }
    if (settings.Get(EdEditorSettings::CodeTemplateFile).empty())
        settings.Set(EdEditorSettings::UseCodeTemplates, 0);
}

bool EdTemplateStore::GetTemplate(size_t index, EdTemplate& out) const
{
    // OUT keeps its old value when the index is past the end.
    if (index >= Templates().size())
        return false;
    out = Templates()[index];
    return true;
}

std::string EdTemplateStore::ErrorText(const EdTemplateFileException& error)
{
    std::string text = error.textId == kEdTplTextBeforeTemplate ? ResFormatStr(ResFormat(error.textId) % "#TEMPLATE") : ResString(error.textId);
    // A negative column means that the error has no column, so only the line is reported.
    if (error.column < 0)
        return ResFormatStr(ResFormat(EdRes::kStrTemplateErrorAtLine) % error.path % error.line % text);
    return ResFormatStr(ResFormat(EdRes::kStrTemplateErrorAtColumn) % error.path % error.line % error.column % text);
}

void EdTemplateStore::ShowError(const EdTemplateFileException& error)
{
    EdPrompt::Ask(ErrorText(error), 0x10);
    // The file opens at the place of the error.
    if (EdSplitterWnd* window = EdDocTemplate::OpenForComponent(error.path, 1)) {
        EdMfcView* view = window->View(0);
        view->Logic().MoveCaretTo(static_cast<unsigned>(std::max(0, error.line - 1)), std::max(0, error.column - 1), false);
        view->EnsureCaretVisible(true);
    }
}

void EdTemplateStore::Reload()
{
    // Emptied before the setting is tested, so switching templates off leaves neither templates
    // nor a monitor behind.
    db_ = EdTemplateDb();
    monitor_.reset();
    const EdEditorSettings& settings = EdGetEditorSettings();
    if (!settings.On(EdEditorSettings::UseCodeTemplates))
        return;
    const std::string path = settings.Get(EdEditorSettings::CodeTemplateFile);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        EdPrompt::Ask(ResFormatStr(ResFormat(EdRes::kStrTemplateFileError) % std::string(std::strerror(errno)).substr(0, 255)), 0x10);
    } else {
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            // The file is read in binary mode, so lines that end in CR LF still carry the CR here.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        EdTemplateFileException error;
        // getline stops at the end of the file and on a read error alike; bad() tells them apart,
        // so a half-read file is not parsed.
        if (in.bad())
            EdPrompt::Ask(ResFormatStr(ResFormat(EdRes::kStrTemplateFileFailure) % path), 0x10);
        else if (!db_.Parse(path, lines, error))
            ShowError(error);
    }
    // Set even after a failed open or parse, so that a later change to the file can bring a
    // reload.
    monitor_ = std::make_unique<Monitor>(*this, path);
}

void EdTemplateStore::CheckFile()
{
    if (monitor_)
        monitor_->DoIdleWork();
}
