/*
 * Passes each question and each request for a file name to the installed replacement or, while its
 * hook is empty, to the framework's dialog, and counts the beeps it sounds.
 */
#include "ide/editor/EdPrompt.h"

#include <QApplication>

#include "common/resources/ResString.h"
#include "ide/editor/EdResources.h"
#include "ide/framework/gui/IfDocManager.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// The hook is built on first use and returned by reference, so SetAsk can assign to it.
EdPrompt::AskFn& AskHook()
{
    static EdPrompt::AskFn ask;
    return ask;
}

EdPrompt::SaveName& SaveNameHook()
{
    static EdPrompt::SaveName saveName;
    return saveName;
}

}  // namespace

int EdPrompt::Ask(const std::string& text, uint32_t type)
{
    if (AskHook())
        return AskHook()(text, type);
    return IfMessageBox(text.c_str(), type);
}

bool EdPrompt::PromptSaveName(std::string& name)
{
    if (SaveNameHook())
        return SaveNameHook()(name);
    IfDocTemplate* editor = nullptr;
    // The loop does not stop at a match: the last multi-filter template wins, and editor stays
    // null if there is none.
    for (IfDocTemplate* t : IfDocManager::Instance().Templates())
        if (dynamic_cast<IfMultiFilterDocTemplate*>(t))
            editor = t;
    return IfDocManager::Instance().DoPromptFileName(name, ResString(EdRes::kStrSaveAsTitle), false, editor);
}

namespace {
int gBeeps = 0;
}  // namespace

void EdPrompt::Beep(int)
{
    ++gBeeps;
    QApplication::beep();
}

int EdPrompt::BeepCount() { return gBeeps; }

void EdPrompt::SetAsk(AskFn ask) { AskHook() = std::move(ask); }
void EdPrompt::SetSaveName(SaveName saveName) { SaveNameHook() = std::move(saveName); }
