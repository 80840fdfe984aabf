/*
 * Shows the carried message as a warning prompt with a single OK button, and does nothing when the
 * message is empty.
 */
#include "ide/projectmanager/engine/options/CGiMessageException.h"

#include "platform/Reporter.h"

void CGiMessageException::ReportError() const
{
    if (message_.empty())
        return;
    platform::Reporter::Prompt prompt;
    prompt.text = message_;
    prompt.buttons = platform::Reporter::Buttons::Ok;
    prompt.icon = platform::Reporter::Icon::Warning;
    platform::ShowPrompt(prompt);
}

void ThrowMessageException(const std::string& text) { throw CGiMessageException(text); }
