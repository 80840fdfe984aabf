#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Where the editor asks the user: a question box (IfMessageBox's type word and answers) and
// the save dialog. Both go to the framework's dialogs unless a host replaces them; the tests
// replace them with scripted answers.
struct EdPrompt {
    using AskFn = std::function<int(const std::string& text, uint32_t type)>;
    // Proposes NAME and answers the chosen path; false when the user cancelled.
    using SaveName = std::function<bool(std::string& name)>;

    static int Ask(const std::string& text, uint32_t type);
    static bool PromptSaveName(std::string& name);
    // KIND: 0 the default beep, 1 the warning sound, 2 the error sound of a refused edit.
    static void Beep(int kind = 0);
    // Beeps since the process started (what a test can see of them).
    static int BeepCount();
    // Replacements; an empty function restores the framework's.
    static void SetAsk(AskFn ask);
    static void SetSaveName(SaveName saveName);
};
